// Writes the seed texts of the JSON reader's fuzz target into the folder given as the one
// argument: texts made by the JSON writer from dynamic objects and typed values of the shapes web
// replies and game data have, and a few texts in the lenient forms people write by hand
// (comments, unquoted keys and values, escapes, a trailing comma).
#include <cstdio>
#include <cstring>

#include "runtime/core/math/SVector.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/serializer/SerializerTestTypes.h"
#include "system/serializer/ZJsonSerializer.h"

namespace {

int s_nWritten = 0;

bool WriteText(const char* folder, const char* text, size_t length) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.json", folder, s_nWritten++);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "json_fuzz_seeds: cannot write %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(text, 1, length, file) == length;
    return std::fclose(file) == 0 && ok;
}

bool WriteSeed(const char* folder, const ZVariantRef& value) {
    const ZString text = SerializeToJsonString(value);
    return WriteText(folder, text.CStr(), text.Length());
}

ZDynamicObject Reply(int n) {
    ZDynamicObject reply(4);
    ZDynamicObject name = ZDynamicObject::FromCString(n % 2 != 0 ? "caf\xC3\xA9 \"quoted\"\n" : "plain/path");
    ZDynamicObject count = ZDynamicObject::FromNumber(n * 1.5 - 2);
    ZDynamicObject flag = ZDynamicObject::FromBool(n % 2 == 0);
    ZDynamicObject list = ZDynamicObject::MakeArray();
    for (int i = 0; i < n; ++i) {
        ZDynamicObject entry(2);
        ZDynamicObject id = ZDynamicObject::FromNumber(i);
        ZDynamicObject nothing;
        entry.Set(ZString::FromLiteral("id"), id);
        entry.Set(ZString::FromLiteral("ke\"y\t"), nothing);
        list.Append(entry);
    }
    reply.Set(ZString::FromLiteral("name"), name);
    reply.Set(ZString::FromLiteral("count"), count);
    reply.Set(ZString::FromLiteral("flag"), flag);
    reply.Set(ZString::FromLiteral("list"), list);
    return reply;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: json_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    RegisterSerializerTestTypes();
    bool ok = true;
    ok &= WriteSeed(folder, Reply(0));
    ok &= WriteSeed(folder, Reply(3));
    ZDynamicObject nested = ZDynamicObject::MakeArray();
    nested.Append(Reply(1));
    nested.Append(ZDynamicObject::MakeArray());
    nested.Append(ZDynamicObject(0));
    ok &= WriteSeed(folder, nested);
    ok &= WriteSeed(folder, SVector3{1.0f, -2.5f, 3.0f});
    STestStruct2 test;
    test.arrayField.PushBack(STestStruct{ZString::FromLiteral("x"), 5, 2.5f, STestStruct::eTestValueFive});
    test.variantField.Set(int32_t(9));
    ok &= WriteSeed(folder, test);
    ok &= WriteSeed(folder, ZString::FromLiteral("a \\ string / with \b\f\r escapes"));
    // "%f" text of large numbers runs to hundreds of characters and must read back whole.
    ZDynamicObject numbers = ZDynamicObject::MakeArray();
    numbers.Append(ZDynamicObject::FromNumber(1e300));
    numbers.Append(ZDynamicObject::FromNumber(-1.7976931348623157e308));
    numbers.Append(ZDynamicObject::FromNumber(0.5));
    ok &= WriteSeed(folder, numbers);

    const char* handWritten[] = {
        "{a: hello world , b:2}",
        "[1,2,] // trailing comma\n",
        "/* block */ {\"u\": \"\\u00e9\\ud83d\\ude00\\u20AC\", \"n\": -2.5e3, \"t\": true, \"f\": false, \"z\": null}",
        "{\"deep\": [[[[{\"x\": [1, {\"y\": \"\\\"\"}]}]]]]}",
    };
    for (const char* text : handWritten) ok &= WriteText(folder, text, std::strlen(text));
    return ok ? 0 : 1;
}
