#include "records/record_fields.h"

namespace greldock {

std::string_view fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Text:
            return "text";
        case FieldType::Int16:
            return "int16";
        case FieldType::Float32:
            return "float32";
    }
    return "";
}

FieldValue readFieldValue(FieldReader& reader, FieldType type) {
    switch (type) {
        case FieldType::Text:
            return reader.readText();
        case FieldType::Int16:
            return reader.readInt16();
        case FieldType::Float32:
            return reader.readFloat32();
    }
    return reader.readText();
}

}  // namespace greldock
