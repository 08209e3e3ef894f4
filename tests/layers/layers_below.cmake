# Sets below_<layer> to every layer below each layer of src/layers.cmake,
# those right below it and theirs in turn, for the checks of the layers.
include("${SOURCE_DIR}/src/layers.cmake")
foreach(layer IN LISTS GRELDOCK_LAYERS)
  set(below_${layer} "")
  foreach(next IN LISTS GRELDOCK_BELOW_${layer})
    list(APPEND below_${layer} ${next} ${below_${next}})
  endforeach()
  list(REMOVE_DUPLICATES below_${layer})
endforeach()
