// Fuzz target of the JSON reader. Each input is parsed, the tree is walked, written back with the
// JSON writer, and the written text is parsed and written again: the writer's text of anything
// the reader produced must read back into a tree that writes the same text.
#include <cstdint>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/serializer/ZJsonDeserializer.h"
#include "system/serializer/ZJsonSerializer.h"

namespace {

volatile uint64_t g_nSink;

void IgnoreDebugOutput(const char*, void*) {}

uint64_t Walk(const ZDynamicObject& value, uint32_t depth) {
    if (depth > ZJsonDeserializer::kMaxDepth + 1) __builtin_trap();
    uint64_t sum = value.Size();
    if (const ZDynamicObject::Members* members = value.GetMembers()) {
        for (const SDynamicObjectKeyValuePair& pair : *members) {
            sum += pair.sKey.Length() + uint8_t(pair.sKey.CStr()[pair.sKey.Length()]);
            sum += Walk(pair.value, depth + 1);
        }
    } else if (const ZDynamicObject::Elements* elements = value.GetElements()) {
        for (const ZDynamicObject& element : *elements) sum += Walk(element, depth + 1);
    } else if (const ZString* text = value.GetValue().GetValue<ZString>()) {
        // Strings the reader makes never hold a zero byte.
        if (std::memchr(text->CStr(), 0, text->Length()) != nullptr) __builtin_trap();
        sum += text->Length();
    } else if (!value.IsNull() && value.GetTypeID() != TypeOf<double>() && value.GetTypeID() != TypeOf<bool>()) {
        __builtin_trap();
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDebugOutputSink(&IgnoreDebugOutput, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    bool error = false;
    ZString errorText;
    const ZDynamicObject value = ParseJsonText(reinterpret_cast<const char*>(bytes), int64_t(size), &error, &errorText);
    if (error == errorText.IsEmpty()) __builtin_trap();
    g_nSink = g_nSink + Walk(value, 0);

    const ZString first = SerializeToJsonString(value);
    const ZDynamicObject reread = ParseJsonText(first);
    const ZString second = SerializeToJsonString(reread);
    if (first.Length() != second.Length() || std::memcmp(first.CStr(), second.CStr(), first.Length()) != 0) {
        __builtin_trap();
    }
    return 0;
}
