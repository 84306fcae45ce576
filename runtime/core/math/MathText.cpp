// The text forms that belong to the math records themselves: the transform print used by debug
// and replay output, and the vector readers behind the conversions from text.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/string/ZString.h"

namespace {

// atof of one piece: the piece need not be zero-terminated, so it is copied first. Pieces longer
// than the buffer are read from their first 255 characters (no number is that long).
float PieceToFloat(const ZString& piece) {
    char buffer[256];
    uint32_t n = piece.Length();
    if (n >= sizeof(buffer)) n = sizeof(buffer) - 1;
    if (n != 0) std::memcpy(buffer, piece.CStr(), n);
    buffer[n] = '\0';
    return static_cast<float>(std::atof(buffer));
}

// Splits the text at ',' and reads exactly `count` pieces into out[0..count-1].
bool ParseFloats(float* out, uint32_t count, const ZString& text) {
    TArray<ZString> pieces = text.Split(',');
    if (pieces.Size() != count) return false;
    for (uint32_t i = 0; i < count; ++i) out[i] = PieceToFloat(pieces[i]);
    return true;
}

} // namespace

bool ParseSVector2(SVector2& out, const ZString& text) {
    out = SVector2{0.0f, 0.0f};
    float v[2];
    if (!ParseFloats(v, 2, text)) return false;
    out = SVector2{v[0], v[1]};
    return true;
}

bool ParseSVector3(SVector3& out, const ZString& text) {
    out = SVector3{0.0f, 0.0f, 0.0f};
    float v[3];
    if (!ParseFloats(v, 3, text)) return false;
    out = SVector3{v[0], v[1], v[2]};
    return true;
}

ZString SMatrix43::ToString() const {
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%g,%g,%g, %g,%g,%g, %g,%g,%g, %g,%g,%g", XAxis.x, XAxis.y, XAxis.z,
                  YAxis.x, YAxis.y, YAxis.z, ZAxis.x, ZAxis.y, ZAxis.z, Trans.x, Trans.y, Trans.z);
    return ZString::FromCString(buffer);
}
