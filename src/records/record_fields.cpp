/*
 * Supplies the parts of record reading that do not depend on the record's type: choosing the read
 * for a field type, and noting the channel's offset before and after each read.
 */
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

// One shared object whose fieldRead does nothing, so the reading loop needs no test for a missing
// observer.
RecordObserver& unobservedRecord() {
    static RecordObserver none;
    return none;
}

FieldRead beginFieldRead(const ChannelTable& channels, int channel,
                         const FieldDefinition& definition) {
    FieldRead read;
    read.channel = channel;
    // Only the address is kept, so the definition must outlive the FieldRead.
    read.definition = &definition;
    const FileChannel* open = channels.find(channel);
    read.start = open != nullptr ? open->offset() : 0;
    read.end = read.start;
    return read;
}

void endFieldRead(const ChannelTable& channels, FieldRead& read) {
    const FileChannel* open = channels.find(read.channel);
    // With the channel gone, end stays equal to start and metEnd stays false.
    if (open == nullptr)
        return;
    read.end = open->offset();
    // Every read that meets the end leaves the channel there, and every field
    // read after that meets it again.
    read.metEnd = open->atEnd;
}

}  // namespace greldock
