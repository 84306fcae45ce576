#pragma once
// ZJsonSerializer: writes a typed value as JSON text to an ITextWriter
// ("System.Serializer.JsonSerializer", an ISerializer). SerializeToJsonString gives the text as
// a ZString; web request bodies, metric records and game statistics are written this way.
//
// What is written follows the value's type:
//   - integers, bool, char and the floating-point types: their text form with an empty
//     format ("%lld", "%llu", the character itself unquoted, "true"/"false", "%f" with six
//     decimals: 1.5 as float64 is 1.500000); a NaN or infinite float is written as 0.047000;
//   - ZString (and a string literal): a quoted string, escaped by EscapeJsonString;
//   - void: null; ZVariant: the value it holds;
//   - SVector3 and float4: {"x":..,"y":..,"z":..(,"w":..)} with "%f" components;
//   - ZDynamicObject: an object as {"key":value,...} with escaped keys, anything else as the
//     value it holds;
//   - TMap: an object whose keys are the map keys (non-string keys quoted); TArray: an array;
//   - ZGuid and classes derived from it: the quoted 8-4-4-4-12 text;
//   - other reflected classes: {base objects..."GetPropertyName_not_available_in_GameRelease":
//     value,...}, every property under that one fixed key, each base class as a nested object
//     without key (the form the readers of these records expect);
//   - anything else (enumerations, TypeID, fixed-size arrays ...): nothing.
// Composite values nested deeper than kMaxDepth are written as null and Serialize fails.
//
// The writer is not owned (a TextWriter is singly owned by whoever made it) and must outlive
// the serializer; the text of each Serialize (and WriteValue) call is gathered and handed to
// the writer's write operation in pieces before the call returns. Reference counted, count 1 at
// creation. One caller at a time.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/IModule.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"
#include "system/io/ITextWriter.h"
#include "system/serializer/SerializerSupport.h"

class ZTypeInfo;

class ZJsonSerializer final : public TSerializerComponent<ZJsonSerializer> {
public:
    // Deepest nesting of objects and arrays written.
    static constexpr uint32_t kMaxDepth = 512;
    // Room for the text of one number: "%f" of the largest float64 takes 317 characters.
    static constexpr uint32_t kNumberBufferSize = 512;
    // Text is handed to the writer in pieces of up to this many bytes.
    static constexpr uint32_t kBufferSize = 4096;

    // Component construction: argument 1 is the ITextWriter, as a pointer to one or to a
    // component that offers one; any other argument leaves the serializer without a writer.
    explicit ZJsonSerializer(const SComponentArguments& arguments);
    explicit ZJsonSerializer(ITextWriter* writer);
    ~ZJsonSerializer() override = default;
    ZJsonSerializer(const ZJsonSerializer&) = delete;
    ZJsonSerializer& operator=(const ZJsonSerializer&) = delete;

    // Reference counted; knows the interfaces ZJsonSerializer and ISerializer.

    // The writer is fixed at construction: always false.
    bool SetTarget(IComponentInterface* target) override;
    // Writes the value (nothing for a void value). False without writer, for a type that is not
    // registered, or for a value nested too deeply; the text writer's own results are not
    // checked.
    bool Serialize(const ZVariantRef& value) override;

    // The value at value, of type type, as the rules above say (handed to the writer before
    // returning).
    void WriteValue(const void* value, const ZTypeInfo* type);

    static TypeID StaticTypeID() { return TypeOf<ZJsonSerializer>(); }

private:
    void WriteAny(const void* value, const ZTypeInfo* type);
    void WriteScalar(const void* value, const ZTypeInfo* type);
    void WriteContainer(const void* value, const ZTypeInfo* type);
    void WriteMap(const void* value, const ZTypeInfo* type);
    void WriteObject(const void* value, const ZTypeInfo* type);
    void WriteDynamicObject(const void* value);
    void WriteVectorComponents(const float* components, uint32_t count);
    void WriteQuotedString(const char* characters, uint32_t length);
    void Write(const char* text, uint32_t length);
    void Write(const char* text);
    void Flush();
    // Enters one level of nesting; false (with "null" written and the error set) past kMaxDepth.
    bool Enter();
    void Leave() { --m_nDepth; }

    ITextWriter* m_pWriter;
    uint32_t m_nDepth = 0;
    bool m_bDepthExceeded = false;
    uint32_t m_nBuffered = 0;
    char m_aBuffer[kBufferSize];
};

// s with its backslashes, double quotes and slashes preceded by a backslash and backspace,
// form feed, line feed, carriage return and tab written as \b \f \n \r \t; every other byte
// unchanged. The empty string for an empty result.
ZString EscapeJsonString(const ZString& s);
// Appends the escaped form of length bytes to out.
void EscapeJsonChars(const char* characters, uint32_t length, TArray<char>& out);

// The value as JSON text; the empty string for a void value.
ZString SerializeToJsonString(const ZVariantRef& value);
