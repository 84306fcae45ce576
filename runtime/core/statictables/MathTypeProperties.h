#pragma once
// The property tables of the eight math records: one reflected member per entry, in member order,
// so that entity properties, pins, serialized resources and JSON can address a single component
// ("x" of a position, "Trans" of a transform) by name or by property id.
//
// The tables are constant data, complete before any code runs; the core type registration
// (runtime/core/reflection/CoreTypes.cpp) points each math type's description at its table and
// member count. Each entry (STypeMember) holds the name, the property id (NameID: CRC-32 of the
// name as written), the member's type, its byte offset, flags 0 and no accessors.
//
// The member names are one string each, shared by every table that uses them: "x" of SVector3
// is the same pointer as "x" of float4.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/statictables/HashedIdentifiers.h"

namespace math_properties {

inline constexpr char kX[] = "x";
inline constexpr char kY[] = "y";
inline constexpr char kZ[] = "z";
inline constexpr char kW[] = "w";
inline constexpr char kXAxis[] = "XAxis";
inline constexpr char kYAxis[] = "YAxis";
inline constexpr char kZAxis[] = "ZAxis";
inline constexpr char kTrans[] = "Trans";
inline constexpr char kM11[] = "m11", kM12[] = "m12", kM13[] = "m13", kM14[] = "m14";
inline constexpr char kM21[] = "m21", kM22[] = "m22", kM23[] = "m23", kM24[] = "m24";
inline constexpr char kM31[] = "m31", kM32[] = "m32", kM33[] = "m33", kM34[] = "m34";
inline constexpr char kM41[] = "m41", kM42[] = "m42", kM43[] = "m43", kM44[] = "m44";

// One entry: flags 0, accessors (the entity fields) empty.
constexpr STypeMember Property(const char* name, TypeID type, int64_t offset) {
    return STypeMember{name, NameID(name), type, offset, 0, {}, nullptr};
}

} // namespace math_properties

inline constexpr STypeMember kFloat4Properties[] = {
    math_properties::Property(math_properties::kX, TypeOf<float>(), 0),
    math_properties::Property(math_properties::kY, TypeOf<float>(), 4),
    math_properties::Property(math_properties::kZ, TypeOf<float>(), 8),
    math_properties::Property(math_properties::kW, TypeOf<float>(), 12),
};
inline constexpr STypeMember kVector2Properties[] = {
    math_properties::Property(math_properties::kX, TypeOf<float>(), 0),
    math_properties::Property(math_properties::kY, TypeOf<float>(), 4),
};
inline constexpr STypeMember kVector3Properties[] = {
    math_properties::Property(math_properties::kX, TypeOf<float>(), 0),
    math_properties::Property(math_properties::kY, TypeOf<float>(), 4),
    math_properties::Property(math_properties::kZ, TypeOf<float>(), 8),
};
inline constexpr STypeMember kVector4Properties[] = {
    math_properties::Property(math_properties::kX, TypeOf<float>(), 0),
    math_properties::Property(math_properties::kY, TypeOf<float>(), 4),
    math_properties::Property(math_properties::kZ, TypeOf<float>(), 8),
    math_properties::Property(math_properties::kW, TypeOf<float>(), 12),
};
// SMatrix rows are float4 (16-byte aligned); SMatrix33 and SMatrix43 rows are SVector3.
inline constexpr STypeMember kMatrixProperties[] = {
    math_properties::Property(math_properties::kXAxis, TypeOf<float4>(), 0),
    math_properties::Property(math_properties::kYAxis, TypeOf<float4>(), 16),
    math_properties::Property(math_properties::kZAxis, TypeOf<float4>(), 32),
    math_properties::Property(math_properties::kTrans, TypeOf<float4>(), 48),
};
inline constexpr STypeMember kMatrix33Properties[] = {
    math_properties::Property(math_properties::kXAxis, TypeOf<SVector3>(), 0),
    math_properties::Property(math_properties::kYAxis, TypeOf<SVector3>(), 12),
    math_properties::Property(math_properties::kZAxis, TypeOf<SVector3>(), 24),
};
inline constexpr STypeMember kMatrix43Properties[] = {
    math_properties::Property(math_properties::kXAxis, TypeOf<SVector3>(), 0),
    math_properties::Property(math_properties::kYAxis, TypeOf<SVector3>(), 12),
    math_properties::Property(math_properties::kZAxis, TypeOf<SVector3>(), 24),
    math_properties::Property(math_properties::kTrans, TypeOf<SVector3>(), 36),
};
inline constexpr STypeMember kMatrix44Properties[] = {
    math_properties::Property(math_properties::kM11, TypeOf<float>(), 0),
    math_properties::Property(math_properties::kM12, TypeOf<float>(), 4),
    math_properties::Property(math_properties::kM13, TypeOf<float>(), 8),
    math_properties::Property(math_properties::kM14, TypeOf<float>(), 12),
    math_properties::Property(math_properties::kM21, TypeOf<float>(), 16),
    math_properties::Property(math_properties::kM22, TypeOf<float>(), 20),
    math_properties::Property(math_properties::kM23, TypeOf<float>(), 24),
    math_properties::Property(math_properties::kM24, TypeOf<float>(), 28),
    math_properties::Property(math_properties::kM31, TypeOf<float>(), 32),
    math_properties::Property(math_properties::kM32, TypeOf<float>(), 36),
    math_properties::Property(math_properties::kM33, TypeOf<float>(), 40),
    math_properties::Property(math_properties::kM34, TypeOf<float>(), 44),
    math_properties::Property(math_properties::kM41, TypeOf<float>(), 48),
    math_properties::Property(math_properties::kM42, TypeOf<float>(), 52),
    math_properties::Property(math_properties::kM43, TypeOf<float>(), 56),
    math_properties::Property(math_properties::kM44, TypeOf<float>(), 60),
};

// The member counts, as the type descriptions store them.
template <size_t N>
constexpr uint16_t PropertyCount(const STypeMember (&)[N]) {
    return uint16_t(N);
}

// ---- the layouts the tables describe --------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(SVector2) == 8 && alignof(SVector2) == 4 && offsetof(SVector2, y) == 4);
static_assert(sizeof(SVector3) == 12 && alignof(SVector3) == 4 && offsetof(SVector3, y) == 4 &&
              offsetof(SVector3, z) == 8);
static_assert(sizeof(SVector4) == 16 && alignof(SVector4) == 4 && offsetof(SVector4, y) == 4 &&
              offsetof(SVector4, z) == 8 && offsetof(SVector4, w) == 12);
static_assert(sizeof(SMatrix) == 64 && alignof(SMatrix) == 16 && offsetof(SMatrix, YAxis) == 16 &&
              offsetof(SMatrix, ZAxis) == 32 && offsetof(SMatrix, Trans) == 48);
static_assert(sizeof(SMatrix33) == 36 && alignof(SMatrix33) == 4 && offsetof(SMatrix33, YAxis) == 12 &&
              offsetof(SMatrix33, ZAxis) == 24);
static_assert(sizeof(SMatrix43) == 48 && alignof(SMatrix43) == 4 && offsetof(SMatrix43, YAxis) == 12 &&
              offsetof(SMatrix43, ZAxis) == 24 && offsetof(SMatrix43, Trans) == 36);
static_assert(sizeof(SMatrix44) == 64 && alignof(SMatrix44) == 4 && offsetof(SMatrix44, m21) == 16 &&
              offsetof(SMatrix44, m34) == 44 && offsetof(SMatrix44, m44) == 60);
#pragma GCC diagnostic pop

// ---- the ids the stored data relies on ------------------------------------------------------

static_assert(kVector3Properties[0].m_nID == 0x8CDC1683u && kVector3Properties[1].m_nID == 0xFBDB2615u &&
              kVector3Properties[2].m_nID == 0x62D277AFu && kFloat4Properties[3].m_nID == 0x1C630B12u);
static_assert(kMatrix43Properties[0].m_nID == 0xCA3885CFu && kMatrix43Properties[1].m_nID == 0xF758AC7Fu &&
              kMatrix43Properties[2].m_nID == 0xB0F8D6AFu && kMatrix43Properties[3].m_nID == 0xB1E031B9u);
static_assert(kMatrix44Properties[0].m_nID == 0x28CD86E9u && kMatrix44Properties[1].m_nID == 0xB1C4D753u &&
              kMatrix44Properties[2].m_nID == 0xC6C3E7C5u && kMatrix44Properties[3].m_nID == 0x58A77266u &&
              kMatrix44Properties[4].m_nID == 0x03E0D52Au && kMatrix44Properties[5].m_nID == 0x9AE98490u &&
              kMatrix44Properties[6].m_nID == 0xEDEEB406u && kMatrix44Properties[7].m_nID == 0x738A21A5u &&
              kMatrix44Properties[8].m_nID == 0x1AFBE46Bu && kMatrix44Properties[9].m_nID == 0x83F2B5D1u &&
              kMatrix44Properties[10].m_nID == 0xF4F58547u && kMatrix44Properties[11].m_nID == 0x6A9110E4u &&
              kMatrix44Properties[12].m_nID == 0x55BA72ACu && kMatrix44Properties[13].m_nID == 0xCCB32316u &&
              kMatrix44Properties[14].m_nID == 0xBBB41380u && kMatrix44Properties[15].m_nID == 0x25D08623u);
