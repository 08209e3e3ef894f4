# The layer of src/ each harness fuzzes: it links that layer (and so those
# below it), and tests/layers/layer_check.cmake holds its includes to them.
# The shared helpers of support/ stand at textio, below every harness but
# number_output's own.
set(GRELDOCK_FUZZ_LAYER_field_reader textio)
set(GRELDOCK_FUZZ_LAYER_line_copy output)
set(GRELDOCK_FUZZ_LAYER_path_resolver textio)
set(GRELDOCK_FUZZ_LAYER_number_output textio)
set(GRELDOCK_FUZZ_LAYER_notice_run run)
set(GRELDOCK_FUZZ_LAYER_dry_run check)
set(GRELDOCK_FUZZ_LAYER_support textio)
