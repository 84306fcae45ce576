// The engine-facing forms of the text container codec, on TArray bytes and ZString text. Kept
// apart from the byte codec so that tools can use the codec without the string collection.
#include "runtime/core/config/TextContainer.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/ZString.h"

ZString UnwrapTextContainer(const TArray<uint8_t>& bytes, const STextContainerKey& key) {
    const size_t size = bytes.Size();
    if (!IsTextContainer(bytes.Data(), size)) return ZString();
    const size_t payloadSize = size - kTextContainerHeaderSize;
    if (payloadSize == 0 || payloadSize > ZString::kLengthMask) return ZString();

    char* work = static_cast<char*>(MemAlloc(payloadSize));
    if (work == nullptr) return ZString();
    size_t length = 0;
    ZString text;
    if (DecodeTextContainer(bytes.Data(), size, work, payloadSize, &length, key) == ETextContainerResult::Ok) {
        text = ZString::FromBytes(work, static_cast<uint32_t>(length));
    }
    MemFree(work);
    return text;
}

bool WrapTextContainer(const ZString& text, TArray<uint8_t>& out, const STextContainerKey& key) {
    out.Clear();
    const size_t size = GetTextContainerSize(text.Length());
    if (size == 0 || size > UINT32_MAX) return false;
    out.Resize(static_cast<uint32_t>(size));
    if (EncodeTextContainer(text.CStr(), text.Length(), out.Data(), size, key) != ETextContainerResult::Ok) {
        out.Clear();
        return false;
    }
    return true;
}
