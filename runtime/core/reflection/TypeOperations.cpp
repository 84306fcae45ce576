#include "runtime/core/reflection/TypeOperations.h"

#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <xmmintrin.h>

#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/string/AsciiCase.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

namespace {

// ---- plain bodies, shared by every type of the width ---------------------------------------------

template <typename T>
T Load(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
template <typename T>
void Store(void* p, T value) {
    std::memcpy(p, &value, sizeof(T));
}

template <size_t N>
void ConstructZero(void* value) {
    if (value != nullptr) std::memset(value, 0, N);
}
template <size_t N>
void CopyBytes(void* destination, const void* source) {
    std::memmove(destination, source, N);
}
template <size_t N>
bool EqualBytes(const void* a, const void* b) {
    return std::memcmp(a, b, N) == 0;
}
void AssignNothing(void*, const void*) {}

template <typename T>
bool LessThan(const void* a, const void* b) {
    return Load<T>(a) < Load<T>(b);
}

// Integer arithmetic on unsigned values is modulo 2^N, so one body serves the signed and the
// unsigned type of a width.
template <typename U>
void SubtractModulo(const void* a, const void* b, void* result) {
    Store<U>(result, U(Load<U>(a) - Load<U>(b)));
}
template <typename U>
void AddModulo(const void* a, const void* b, void* result) {
    Store<U>(result, U(Load<U>(a) + Load<U>(b)));
}
template <typename U>
void MultiplyModulo(const void* a, const void* b, void* result) {
    Store<U>(result, U(Load<U>(a) * Load<U>(b)));
}
// Truncating division. A zero divisor gives 0 and the most negative value divided by -1 gives
// the most negative value (its quotient modulo 2^N); the processor would trap on both.
template <typename T>
void DivideInteger(const void* a, const void* b, void* result) {
    const T dividend = Load<T>(a);
    const T divisor = Load<T>(b);
    T quotient;
    if (divisor == 0) {
        quotient = 0;
    } else if constexpr (std::is_signed_v<T>) {
        quotient = (divisor == -1) ? T(std::make_unsigned_t<T>(0) - std::make_unsigned_t<T>(dividend)) : T(dividend / divisor);
    } else {
        quotient = dividend / divisor;
    }
    Store<T>(result, quotient);
}

// float32 and float64: a NaN operand makes equals and less true.
template <typename F>
bool FloatEquals(const void* a, const void* b) {
    const F x = Load<F>(a), y = Load<F>(b);
    return !(x < y || x > y);
}
template <typename F>
bool FloatLess(const void* a, const void* b) {
    return !(Load<F>(a) >= Load<F>(b));
}
template <typename F>
void FloatSubtract(const void* a, const void* b, void* result) {
    Store<F>(result, Load<F>(a) - Load<F>(b));
}
template <typename F>
void FloatAdd(const void* a, const void* b, void* result) {
    Store<F>(result, Load<F>(a) + Load<F>(b));
}
template <typename F>
void FloatMultiply(const void* a, const void* b, void* result) {
    Store<F>(result, Load<F>(a) * Load<F>(b));
}
template <typename F>
void FloatDivide(const void* a, const void* b, void* result) {
    Store<F>(result, Load<F>(a) / Load<F>(b));
}

// Components compared with the float32 equals, N floats.
template <size_t N>
bool FloatComponentsEqual(const void* a, const void* b) {
    const float* x = static_cast<const float*>(a);
    const float* y = static_cast<const float*>(b);
    for (size_t i = 0; i < N; ++i) {
        if (x[i] < y[i] || x[i] > y[i]) return false;
    }
    return true;
}

// ---- four-lane bodies (float1, float4) -------------------------------------------------------------

__m128 LoadLanes(const void* p) { return _mm_loadu_ps(static_cast<const float*>(p)); }
void StoreLanes(void* p, __m128 v) { _mm_storeu_ps(static_cast<float*>(p), v); }

bool LanesEqual(const void* a, const void* b) {
    return _mm_movemask_ps(_mm_cmpeq_ps(LoadLanes(a), LoadLanes(b))) == 0xF;
}
bool LanesLess(const void* a, const void* b) {
    return _mm_movemask_ps(_mm_cmplt_ps(LoadLanes(a), LoadLanes(b))) == 0xF;
}
void LanesSubtract(const void* a, const void* b, void* result) {
    StoreLanes(result, _mm_sub_ps(LoadLanes(a), LoadLanes(b)));
}
void LanesAdd(const void* a, const void* b, void* result) {
    StoreLanes(result, _mm_add_ps(LoadLanes(a), LoadLanes(b)));
}
void LanesMultiply(const void* a, const void* b, void* result) {
    StoreLanes(result, _mm_mul_ps(LoadLanes(a), LoadLanes(b)));
}
// a times the hardware's reciprocal estimate of b: fast, about 12 bits of precision.
void LanesDivide(const void* a, const void* b, void* result) {
    StoreLanes(result, _mm_mul_ps(LoadLanes(a), _mm_rcp_ps(LoadLanes(b))));
}

void MatrixMultiply(const void* a, const void* b, void* result) {
    // MatrixMultiply44 reads both operands before it writes, so result may be one of them.
    MatrixMultiply44(*static_cast<SMatrix*>(result), *static_cast<const SMatrix*>(a), *static_cast<const SMatrix*>(b));
}

// ---- ZString ---------------------------------------------------------------------------------

void StringConstruct(void* value) { ::new (value) ZString(); }
void StringCopyConstruct(void* destination, const void* source) {
    ::new (destination) ZString(*static_cast<const ZString*>(source));
}
void StringDestruct(void* value) { static_cast<ZString*>(value)->~ZString(); }
void StringAssign(void* destination, const void* source) {
    *static_cast<ZString*>(destination) = *static_cast<const ZString*>(source);
}
bool StringEquals(const void* a, const void* b) {
    return *static_cast<const ZString*>(a) == *static_cast<const ZString*>(b);
}
bool StringLess(const void* a, const void* b) {
    return *static_cast<const ZString*>(a) < *static_cast<const ZString*>(b);
}
void StringAdd(const void* a, const void* b, void* result) {
    *static_cast<ZString*>(result) = static_cast<const ZString*>(a)->ConcatString(*static_cast<const ZString*>(b));
}

// ---- ZGuid ------------------------------------------------------------------------------------

bool GuidEquals(const void* a, const void* b) {
    return Load<uint64_t>(a) == Load<uint64_t>(b) &&
           Load<uint64_t>(static_cast<const char*>(a) + 8) == Load<uint64_t>(static_cast<const char*>(b) + 8);
}
// Field order: the 32-bit field, the two 16-bit fields, then the eight bytes; each unsigned.
bool GuidLess(const void* a, const void* b) {
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    const uint32_t x0 = Load<uint32_t>(x), y0 = Load<uint32_t>(y);
    if (x0 != y0) return x0 < y0;
    for (size_t offset = 4; offset < 8; offset += 2) {
        const uint16_t xi = Load<uint16_t>(x + offset), yi = Load<uint16_t>(y + offset);
        if (xi != yi) return xi < yi;
    }
    for (size_t offset = 8; offset < 16; ++offset) {
        const uint8_t xi = Load<uint8_t>(x + offset), yi = Load<uint8_t>(y + offset);
        if (xi != yi) return xi < yi;
    }
    return false;
}

// ---- ZRuntimePinConDesc and the records that hold entity ids and scope paths --------------------

// The fixed layouts of these records (their members and offsets are what the type descriptions
// publish); the bodies work on any type of the layout.
struct SPinConnectionLayout {
    uint64_t m_nFromEntityID;
    uint64_t m_nToEntityID;
    uint32_t m_nFromPinID;
    uint32_t m_nToPinID;
};
static_assert(sizeof(SPinConnectionLayout) == 24);

struct SER64Layout {
    uint64_t m_nEntityID;
    ZString m_sExposedEntity;
};
static_assert(sizeof(SER64Layout) == 24 && offsetof(SER64Layout, m_sExposedEntity) == 8);

struct SScopedER64Layout {
    SER64Layout m_er64;
    TArray<uint64_t> m_aScopePath;
};
static_assert(sizeof(SScopedER64Layout) == 48 && offsetof(SScopedER64Layout, m_aScopePath) == 24);

struct SScopedPinConnectionLayout {
    TArray<uint64_t> m_aScopePath;
    SPinConnectionLayout m_PinConDesc;
};
static_assert(sizeof(SScopedPinConnectionLayout) == 48 && offsetof(SScopedPinConnectionLayout, m_PinConDesc) == 24);

struct SComponentCreatorLayout {
    ZString m_sComponentName;
    TArray<ZVariant> m_aArgs;
};
static_assert(sizeof(SComponentCreatorLayout) == 40 && offsetof(SComponentCreatorLayout, m_aArgs) == 16);

void PinConnectionConstruct(void* value) { std::memset(value, 0xFF, sizeof(SPinConnectionLayout)); }
bool PinConnectionEquals(const void* a, const void* b) {
    const auto& x = *static_cast<const SPinConnectionLayout*>(a);
    const auto& y = *static_cast<const SPinConnectionLayout*>(b);
    return x.m_nFromEntityID == y.m_nFromEntityID && x.m_nToEntityID == y.m_nToEntityID &&
           x.m_nFromPinID == y.m_nFromPinID && x.m_nToPinID == y.m_nToPinID;
}

bool ScopePathsEqual(const TArray<uint64_t>& a, const TArray<uint64_t>& b) {
    const uint32_t n = a.Size();
    return n == b.Size() && (n == 0 || std::memcmp(const_cast<TArray<uint64_t>&>(a).Data(),
                                                   const_cast<TArray<uint64_t>&>(b).Data(), n * sizeof(uint64_t)) == 0);
}

void ER64Construct(void* value) { ::new (value) SER64Layout{~uint64_t(0), ZString()}; }
void ER64CopyConstruct(void* destination, const void* source) {
    ::new (destination) SER64Layout(*static_cast<const SER64Layout*>(source));
}
void ER64Destruct(void* value) { static_cast<SER64Layout*>(value)->~SER64Layout(); }
void ER64Assign(void* destination, const void* source) {
    *static_cast<SER64Layout*>(destination) = *static_cast<const SER64Layout*>(source);
}
bool ER64Equals(const void* a, const void* b) {
    const auto& x = *static_cast<const SER64Layout*>(a);
    const auto& y = *static_cast<const SER64Layout*>(b);
    return x.m_nEntityID == y.m_nEntityID && x.m_sExposedEntity == y.m_sExposedEntity;
}

void ScopedER64Construct(void* value) {
    ::new (value) SScopedER64Layout{{~uint64_t(0), ZString()}, TArray<uint64_t>()};
}
void ScopedER64CopyConstruct(void* destination, const void* source) {
    ::new (destination) SScopedER64Layout(*static_cast<const SScopedER64Layout*>(source));
}
void ScopedER64Destruct(void* value) { static_cast<SScopedER64Layout*>(value)->~SScopedER64Layout(); }
void ScopedER64Assign(void* destination, const void* source) {
    if (destination == source) return;
    *static_cast<SScopedER64Layout*>(destination) = *static_cast<const SScopedER64Layout*>(source);
}
bool ScopedER64Equals(const void* a, const void* b) {
    const auto& x = *static_cast<const SScopedER64Layout*>(a);
    const auto& y = *static_cast<const SScopedER64Layout*>(b);
    return ER64Equals(&x.m_er64, &y.m_er64) && ScopePathsEqual(x.m_aScopePath, y.m_aScopePath);
}

void ScopedPinConnectionConstruct(void* value) {
    auto* record = ::new (value) SScopedPinConnectionLayout();
    PinConnectionConstruct(&record->m_PinConDesc);
}
void ScopedPinConnectionCopyConstruct(void* destination, const void* source) {
    ::new (destination) SScopedPinConnectionLayout(*static_cast<const SScopedPinConnectionLayout*>(source));
}
void ScopedPinConnectionDestruct(void* value) {
    static_cast<SScopedPinConnectionLayout*>(value)->~SScopedPinConnectionLayout();
}
void ScopedPinConnectionAssign(void* destination, const void* source) {
    if (destination == source) return;
    *static_cast<SScopedPinConnectionLayout*>(destination) = *static_cast<const SScopedPinConnectionLayout*>(source);
}
bool ScopedPinConnectionEquals(const void* a, const void* b) {
    const auto& x = *static_cast<const SScopedPinConnectionLayout*>(a);
    const auto& y = *static_cast<const SScopedPinConnectionLayout*>(b);
    return PinConnectionEquals(&x.m_PinConDesc, &y.m_PinConDesc) && ScopePathsEqual(x.m_aScopePath, y.m_aScopePath);
}

void ComponentCreatorConstruct(void* value) { ::new (value) SComponentCreatorLayout(); }
void ComponentCreatorCopyConstruct(void* destination, const void* source) {
    ::new (destination) SComponentCreatorLayout(*static_cast<const SComponentCreatorLayout*>(source));
}
void ComponentCreatorDestruct(void* value) { static_cast<SComponentCreatorLayout*>(value)->~SComponentCreatorLayout(); }
void ComponentCreatorAssign(void* destination, const void* source) {
    if (destination == source) return;
    *static_cast<SComponentCreatorLayout*>(destination) = *static_cast<const SComponentCreatorLayout*>(source);
}
bool NeverEqual(const void*, const void*) { return false; }

// ---- ZResourceID ------------------------------------------------------------------------------

bool ResourceIDEquals(const void* a, const void* b) {
    return CompareTextNoCase(static_cast<const ZResourceID*>(a)->GetURI().CStr(),
                             static_cast<const ZResourceID*>(b)->GetURI().CStr()) == 0;
}
bool ResourceIDLess(const void* a, const void* b) {
    return CompareTextNoCase(static_cast<const ZResourceID*>(a)->GetURI().CStr(),
                             static_cast<const ZResourceID*>(b)->GetURI().CStr()) < 0;
}

// ---- character buffers (ZPath, ZStringBuilder: one TArray<char> at offset 0) -----------------------

constexpr uint32_t kReservedCharacters = 256;

void CharBufferConstruct(void* value) { (::new (value) TArray<char>())->Reserve(kReservedCharacters); }
void CharBufferCopyConstruct(void* destination, const void* source) {
    ::new (destination) TArray<char>(*static_cast<const TArray<char>*>(source));
}
void CharBufferDestruct(void* value) { static_cast<TArray<char>*>(value)->~TArray(); }
void CharBufferAssign(void* destination, const void* source) {
    if (destination == source) return;
    *static_cast<TArray<char>*>(destination) = *static_cast<const TArray<char>*>(source);
}
bool CharBufferEquals(const void* a, const void* b) {
    return *static_cast<const TArray<char>*>(a) == *static_cast<const TArray<char>*>(b);
}
bool CharBufferLess(const void* a, const void* b) {
    TArray<char>& x = *const_cast<TArray<char>*>(static_cast<const TArray<char>*>(a));
    TArray<char>& y = *const_cast<TArray<char>*>(static_cast<const TArray<char>*>(b));
    const uint32_t m = x.Size(), n = y.Size();
    const uint32_t common = m < n ? m : n;
    const int order = common == 0 ? 0 : std::memcmp(x.Data(), y.Data(), common);
    return order < 0 || (order == 0 && m < n);
}

// Bodies from a type's own C++ members.
template <typename T>
struct TBodies {
    static void Construct(void* value) { ::new (value) T(); }
    static void CopyConstruct(void* destination, const void* source) {
        ::new (destination) T(*static_cast<const T*>(source));
    }
    static void Destruct(void* value) { static_cast<T*>(value)->~T(); }
    static void Assign(void* destination, const void* source) {
        if (destination != source) *static_cast<T*>(destination) = *static_cast<const T*>(source);
    }
    static bool Equals(const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); }
    static bool Less(const void* a, const void* b) { return *static_cast<const T*>(a) < *static_cast<const T*>(b); }
};

using FilePathBodies = TBodies<ZFilePath>;
using BitArrayBodies = TBodies<ZBitArray>;
using ResourceIDBodies = TBodies<ZResourceID>;

// Shorthands for the table rows below.
constexpr auto kZero1 = &ConstructZero<1>;
constexpr auto kZero2 = &ConstructZero<2>;
constexpr auto kZero4 = &ConstructZero<4>;
constexpr auto kZero8 = &ConstructZero<8>;
constexpr auto kCopy1 = &CopyBytes<1>;
constexpr auto kCopy2 = &CopyBytes<2>;
constexpr auto kCopy4 = &CopyBytes<4>;
constexpr auto kCopy8 = &CopyBytes<8>;

} // namespace

// ---- tables -----------------------------------------------------------------------------------
// Entry order: construct, copy-construct, destruct, assign, equals, less, subtract, add,
// multiply, divide.

constinit const STypeOperations g_VoidOperations = {nullptr, nullptr, nullptr, &AssignNothing, nullptr,
                                              nullptr, nullptr, nullptr, nullptr,        nullptr};

constinit const STypeOperations g_BoolOperations = {kZero1,  kCopy1,  nullptr, kCopy1,  &EqualBytes<1>,
                                              nullptr, nullptr, nullptr, nullptr, nullptr};
namespace {
constexpr STypeOperations kInt8Table = {kZero1, kCopy1, nullptr, kCopy1, &EqualBytes<1>,
                                        &LessThan<int8_t>, nullptr, nullptr, nullptr, nullptr};
constexpr STypeOperations kVector3Table = {&ConstructZero<12>, &CopyBytes<12>, nullptr, &CopyBytes<12>,
                                           &FloatComponentsEqual<3>, nullptr, nullptr, nullptr,
                                           nullptr, nullptr};
} // namespace

constinit const STypeOperations g_Int8Operations = kInt8Table;
constinit const STypeOperations g_CharOperations = kInt8Table;
constinit const STypeOperations g_UInt8Operations = {kZero1,            kCopy1,  nullptr, kCopy1,  &EqualBytes<1>,
                                               &LessThan<uint8_t>, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_Int16Operations = {kZero2,            kCopy2,  nullptr, kCopy2,  &EqualBytes<2>,
                                               &LessThan<int16_t>, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_UInt16Operations = {kZero2,             kCopy2,  nullptr, kCopy2,  &EqualBytes<2>,
                                                &LessThan<uint16_t>, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_Int32Operations = {kZero4,
                                               kCopy4,
                                               nullptr,
                                               kCopy4,
                                               &EqualBytes<4>,
                                               &LessThan<int32_t>,
                                               &SubtractModulo<uint32_t>,
                                               &AddModulo<uint32_t>,
                                               &MultiplyModulo<uint32_t>,
                                               &DivideInteger<int32_t>};
constinit const STypeOperations g_UInt32Operations = {kZero4,
                                                kCopy4,
                                                nullptr,
                                                kCopy4,
                                                &EqualBytes<4>,
                                                &LessThan<uint32_t>,
                                                &SubtractModulo<uint32_t>,
                                                &AddModulo<uint32_t>,
                                                &MultiplyModulo<uint32_t>,
                                                &DivideInteger<uint32_t>};
constinit const STypeOperations g_Int64Operations = {kZero8,
                                               kCopy8,
                                               nullptr,
                                               kCopy8,
                                               &EqualBytes<8>,
                                               &LessThan<int64_t>,
                                               &SubtractModulo<uint64_t>,
                                               &AddModulo<uint64_t>,
                                               &MultiplyModulo<uint64_t>,
                                               &DivideInteger<int64_t>};
constinit const STypeOperations g_UInt64Operations = {kZero8,
                                                kCopy8,
                                                nullptr,
                                                kCopy8,
                                                &EqualBytes<8>,
                                                &LessThan<uint64_t>,
                                                &SubtractModulo<uint64_t>,
                                                &AddModulo<uint64_t>,
                                                &MultiplyModulo<uint64_t>,
                                                &DivideInteger<uint64_t>};
constinit const STypeOperations g_Float32Operations = {kZero4,
                                                 kCopy4,
                                                 nullptr,
                                                 kCopy4,
                                                 &FloatEquals<float>,
                                                 &FloatLess<float>,
                                                 &FloatSubtract<float>,
                                                 &FloatAdd<float>,
                                                 &FloatMultiply<float>,
                                                 &FloatDivide<float>};
constinit const STypeOperations g_Float64Operations = {kZero8,
                                                 kCopy8,
                                                 nullptr,
                                                 kCopy8,
                                                 &FloatEquals<double>,
                                                 &FloatLess<double>,
                                                 &FloatSubtract<double>,
                                                 &FloatAdd<double>,
                                                 &FloatMultiply<double>,
                                                 &FloatDivide<double>};

namespace {
constinit const STypeOperations g_Int32EnumOperations = {kZero4,  kCopy4,  nullptr, kCopy4,  &EqualBytes<4>,
                                               &LessThan<int32_t>, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_UInt32EnumOperations = {kZero4,  kCopy4,  nullptr, kCopy4,  &EqualBytes<4>,
                                                &LessThan<uint32_t>, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_PlainValueOperations1 = {kZero1,  kCopy1,  nullptr, kCopy1,  &EqualBytes<1>,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_PlainValueOperations2 = {kZero2,  kCopy2,  nullptr, kCopy2,  &EqualBytes<2>,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_PlainValueOperations4 = {kZero4,  kCopy4,  nullptr, kCopy4,  &EqualBytes<4>,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_PlainValueOperations8 = {kZero8,  kCopy8,  nullptr, kCopy8,  &EqualBytes<8>,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr};
} // namespace

const STypeOperations* GetEnumTypeOperations(uint32_t size, bool isSigned) {
    switch (size) {
    case 1: return isSigned ? &g_Int8Operations : &g_UInt8Operations;
    case 2: return isSigned ? &g_Int16Operations : &g_UInt16Operations;
    case 4: return isSigned ? &g_Int32EnumOperations : &g_UInt32EnumOperations;
    default: return nullptr;
    }
}

const STypeOperations* GetPlainValueTypeOperations(uint32_t size) {
    switch (size) {
    case 1: return &g_PlainValueOperations1;
    case 2: return &g_PlainValueOperations2;
    case 4: return &g_PlainValueOperations4;
    case 8: return &g_PlainValueOperations8;
    default: return nullptr;
    }
}

constinit const STypeOperations g_ZStringOperations = {&StringConstruct, &StringCopyConstruct, &StringDestruct,
                                                 &StringAssign,    &StringEquals,        &StringLess,
                                                 nullptr,          &StringAdd,           nullptr,
                                                 nullptr};

constinit const STypeOperations g_TypeIDOperations = {kZero8,  kCopy8,  nullptr, kCopy8,  &EqualBytes<8>,
                                                nullptr, nullptr, nullptr, nullptr, nullptr};

constinit const STypeOperations g_Float1Operations = {&ConstructZero<16>, &CopyBytes<16>, nullptr,        &CopyBytes<16>,
                                                &LanesEqual,        &LanesLess,     &LanesSubtract, &LanesAdd,
                                                &LanesMultiply,     &LanesDivide};
constinit const STypeOperations g_Float4Operations = {&ConstructZero<16>, &CopyBytes<16>, nullptr,        &CopyBytes<16>,
                                                &LanesEqual,        nullptr,        &LanesSubtract, &LanesAdd,
                                                &LanesMultiply,     &LanesDivide};

constinit const STypeOperations g_Vector2Operations = {kZero8,  kCopy8,  nullptr, kCopy8,  &FloatComponentsEqual<2>,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_Vector3Operations = kVector3Table;
constinit const STypeOperations g_Vector4Operations = {&ConstructZero<16>, &CopyBytes<16>, nullptr, &CopyBytes<16>,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_ColorRGBOperations = kVector3Table;
constinit const STypeOperations g_ColorRGBAOperations = {&ConstructZero<16>, &CopyBytes<16>, nullptr, &CopyBytes<16>,
                                                    &FloatComponentsEqual<4>, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr};

// SMatrix, like float1 and ZTime, may leave a constructed value as it was; it is zeroed, so a
// value read before it is assigned is defined.
constinit const STypeOperations g_MatrixOperations = {&ConstructZero<64>, &CopyBytes<64>, nullptr, &CopyBytes<64>,
                                                 nullptr,            nullptr,        nullptr, nullptr,
                                                 &MatrixMultiply,    nullptr};
constinit const STypeOperations g_Matrix33Operations = {&ConstructZero<36>, &CopyBytes<36>, nullptr, &CopyBytes<36>,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_Matrix43Operations = {&ConstructZero<48>, &CopyBytes<48>, nullptr, &CopyBytes<48>,
                                                   &EqualBytes<48>,    nullptr,        nullptr, nullptr,
                                                   nullptr,            nullptr};
constinit const STypeOperations g_Matrix44Operations = {&ConstructZero<64>, &CopyBytes<64>, nullptr, &CopyBytes<64>,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

constinit const STypeOperations g_TimeOperations = {kZero8,  kCopy8,  nullptr, kCopy8,  &EqualBytes<8>,
                                               &LessThan<uint64_t>, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_GuidOperations = {&ConstructZero<16>, &CopyBytes<16>, nullptr, &CopyBytes<16>,
                                               &GuidEquals,        &GuidLess,      nullptr, nullptr,
                                               nullptr,            nullptr};
constinit const STypeOperations g_RuntimePinConDescOperations = {&PinConnectionConstruct, &CopyBytes<24>, nullptr,
                                                            &CopyBytes<24>,          &PinConnectionEquals,
                                                            nullptr, nullptr, nullptr, nullptr, nullptr};

constinit const STypeOperations g_ResourceIDOperations = {&ResourceIDBodies::Construct, &ResourceIDBodies::CopyConstruct,
                                                     &ResourceIDBodies::Destruct,  &ResourceIDBodies::Assign,
                                                     &ResourceIDEquals,            &ResourceIDLess,
                                                     nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_BitArrayOperations = {&BitArrayBodies::Construct, &BitArrayBodies::CopyConstruct,
                                                   &BitArrayBodies::Destruct,  &BitArrayBodies::Assign,
                                                   &BitArrayBodies::Equals,    nullptr,
                                                   nullptr, nullptr, nullptr, nullptr};

constinit const STypeOperations g_PathOperations = {&CharBufferConstruct, &CharBufferCopyConstruct, &CharBufferDestruct,
                                               &CharBufferAssign,    &CharBufferEquals,        &CharBufferLess,
                                               nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_StringBuilderOperations = {&CharBufferConstruct, &CharBufferCopyConstruct,
                                                        &CharBufferDestruct,  &CharBufferAssign,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_FilePathOperations = {&FilePathBodies::Construct, &FilePathBodies::CopyConstruct,
                                                   &FilePathBodies::Destruct,  &FilePathBodies::Assign,
                                                   &FilePathBodies::Equals,    &FilePathBodies::Less,
                                                   nullptr, nullptr, nullptr, nullptr};

constinit const STypeOperations g_ER64Operations = {&ER64Construct, &ER64CopyConstruct, &ER64Destruct, &ER64Assign,
                                               &ER64Equals,    nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_ScopedER64Operations = {&ScopedER64Construct, &ScopedER64CopyConstruct,
                                                     &ScopedER64Destruct,  &ScopedER64Assign,
                                                     &ScopedER64Equals,    nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_ScopedRuntimePinConDescOperations = {
    &ScopedPinConnectionConstruct, &ScopedPinConnectionCopyConstruct, &ScopedPinConnectionDestruct,
    &ScopedPinConnectionAssign,    &ScopedPinConnectionEquals,        nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_ComponentCreatorOperations = {&ComponentCreatorConstruct, &ComponentCreatorCopyConstruct,
                                                           &ComponentCreatorDestruct,  &ComponentCreatorAssign,
                                                           &NeverEqual, nullptr, nullptr, nullptr, nullptr, nullptr};

void* type_operations_detail::ArrayBegin(void* array) {
    // Every TArray has the same three words; the inline bit of the capacity word says whether
    // the elements are inside the array object itself.
    struct SArrayWords {
        void* m_pBegin;
        void* m_pEnd;
        uint64_t m_nCapacityWord;
    };
    SArrayWords* words = static_cast<SArrayWords*>(array);
    return (words->m_nCapacityWord & TArray<char>::kInlineBit) != 0 ? array : words->m_pBegin;
}

// ---- the remaining records of the second group ------------------------------------------------------

namespace {

// ZEntityPath: the root id (-1 none), ten sub-entity ids, the count of those in use, padding.
struct SEntityPathLayout {
    int64_t m_nRootID;
    uint64_t m_aSubEntityIDs[10];
    uint8_t m_nCount;
    uint8_t m_aPadding[7];
};
static_assert(sizeof(SEntityPathLayout) == 96 && offsetof(SEntityPathLayout, m_nCount) == 88);

void EntityPathConstruct(void* value) {
    std::memset(value, 0, sizeof(SEntityPathLayout));
    static_cast<SEntityPathLayout*>(value)->m_nRootID = -1;
}

// A dynamic object is exactly one ZVariant with ZVariant's operations, so arrays of dynamic
// objects share the bodies of arrays of variants.
static_assert(sizeof(ZDynamicObject) == sizeof(ZVariant) && offsetof(ZDynamicObject, m_value) == 0);

void ComponentInterfaceDestruct(void* value) { static_cast<IComponentInterface*>(value)->~IComponentInterface(); }

using GuidStringBodies = TBodies<ZGuidString>;
using KeyValuePairBodies = TBodies<SDynamicObjectKeyValuePair>;
using RegistrarBodies = TBodies<ZDynamicObject::SArrayTypesRegistrar>;

// Tables of TArray<T>: empty, element-wise copy and assign, destroy and free; with equals when
// the elements compare.
template <typename T, bool Equals>
constexpr STypeOperations MakeArrayTable() {
    using B = TBodies<TArray<T>>;
    STypeOperations table = {&B::Construct, &B::CopyConstruct, &B::Destruct, &B::Assign, nullptr,
                             nullptr,       nullptr,           nullptr,      nullptr,    nullptr};
    if constexpr (Equals) table.m_pEquals = &B::Equals;
    return table;
}
template <typename T>
constexpr STypeOperations MakeMapTable() {
    using B = TBodies<T>;
    return {&B::Construct, &B::CopyConstruct, &B::Destruct, &B::Assign, nullptr,
            nullptr,       nullptr,           nullptr,      nullptr,    nullptr};
}

} // namespace

constinit const STypeOperations g_EntityPathOperations = {&EntityPathConstruct, &CopyBytes<96>, nullptr,
                                                          &CopyBytes<96>,       nullptr,        nullptr,
                                                          nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_GuidStringOperations = {&GuidStringBodies::Construct, &GuidStringBodies::CopyConstruct,
                                                          &GuidStringBodies::Destruct,  &GuidStringBodies::Assign,
                                                          &GuidStringBodies::Equals,    nullptr, nullptr, nullptr,
                                                          nullptr, nullptr};
constinit const STypeOperations g_ComponentInterfaceOperations = {nullptr, nullptr, &ComponentInterfaceDestruct,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr};
constinit const STypeOperations g_KeyValuePairOperations = {
    &KeyValuePairBodies::Construct, &KeyValuePairBodies::CopyConstruct, &KeyValuePairBodies::Destruct,
    &KeyValuePairBodies::Assign,    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constinit const STypeOperations g_ArrayTypesRegistrarOperations = {
    &RegistrarBodies::Construct, &RegistrarBodies::CopyConstruct, &RegistrarBodies::Destruct,
    &RegistrarBodies::Assign,    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// ---- template instances ----------------------------------------------------------------------------

constinit const STypeOperations g_VariantArrayOperations = MakeArrayTable<ZVariant, true>();
constinit const STypeOperations g_UInt8ArrayOperations = MakeArrayTable<uint8_t, true>();
constinit const STypeOperations g_ZStringArrayOperations = MakeArrayTable<ZString, true>();
constinit const STypeOperations g_CharArrayOperations = MakeArrayTable<char, true>();
constinit const STypeOperations g_UInt64ArrayOperations = MakeArrayTable<uint64_t, true>();
constinit const STypeOperations g_KeyValuePairArrayOperations = MakeArrayTable<SDynamicObjectKeyValuePair, false>();
constinit const STypeOperations g_DynamicObjectArrayOperations = MakeArrayTable<ZVariant, true>();

constinit const STypeOperations g_StringPairOperations = TPairTypeOperations<ZString, ZString>::s_Operations;
constinit const STypeOperations g_VariantPairOperations = TPairTypeOperations<ZString, ZVariant>::s_Operations;
constinit const STypeOperations g_StringMapOperations = MakeMapTable<TMap<ZString, ZString>>();
constinit const STypeOperations g_VariantMapOperations = MakeMapTable<TMap<ZString, ZVariant>>();

// ---- container operations ------------------------------------------------------------------------

constinit const SContainerOperations g_VariantArrayContainerOperations = TArrayContainerOperations<ZVariant>::s_Operations;
constinit const SContainerOperations g_UInt8ArrayContainerOperations = TArrayContainerOperations<uint8_t>::s_Operations;
constinit const SContainerOperations g_ZStringArrayContainerOperations = TArrayContainerOperations<ZString>::s_Operations;
constinit const SContainerOperations g_CharArrayContainerOperations = TArrayContainerOperations<char>::s_Operations;
constinit const SContainerOperations g_UInt64ArrayContainerOperations = TArrayContainerOperations<uint64_t>::s_Operations;
constinit const SContainerOperations g_KeyValuePairArrayContainerOperations =
    TArrayContainerOperations<SDynamicObjectKeyValuePair>::s_Operations;
namespace {
// Elements of a dynamic-object array are variants; a dynamic object given as the source gives the
// value it holds (as its copy does), not a dynamic object nested in the element.
void DynamicObjectArraySet(void* array, const ZVariantRef& source, uint32_t index) {
    if (UnqualifiedType(source.m_TypeID) == TypeOf<ZDynamicObject>() && source.m_pData != nullptr) {
        const ZVariant& held = static_cast<const ZDynamicObject*>(source.m_pData)->m_value;
        TArrayContainerOperations<ZVariant>::Set(array, ZVariantRef(held.m_pTypeID, held.m_pData), index);
        return;
    }
    TArrayContainerOperations<ZVariant>::Set(array, source, index);
}
} // namespace

constinit const SContainerOperations g_DynamicObjectArrayContainerOperations = {
    &type_operations_detail::ArrayBegin,         &TArrayContainerOperations<ZVariant>::End,
    &TArrayContainerOperations<ZVariant>::Next,  &TArrayContainerOperations<ZVariant>::Count,
    &DynamicObjectArraySet,                      &TArrayContainerOperations<ZVariant>::Clear,
    &TArrayContainerOperations<ZVariant>::Reserve};
constinit const SContainerOperations g_StringMapContainerOperations = TMapContainerOperations<ZString, ZString>::s_Operations;
constinit const SContainerOperations g_VariantMapContainerOperations = TMapContainerOperations<ZString, ZVariant>::s_Operations;

constinit const ArrayResizeFunction g_VariantArrayResize = &TArrayContainerOperations<ZVariant>::Resize;
constinit const ArrayResizeFunction g_UInt8ArrayResize = &TArrayContainerOperations<uint8_t>::Resize;
constinit const ArrayResizeFunction g_ZStringArrayResize = &TArrayContainerOperations<ZString>::Resize;
constinit const ArrayResizeFunction g_CharArrayResize = &TArrayContainerOperations<char>::Resize;
constinit const ArrayResizeFunction g_UInt64ArrayResize = &TArrayContainerOperations<uint64_t>::Resize;
constinit const ArrayResizeFunction g_KeyValuePairArrayResize = &TArrayContainerOperations<SDynamicObjectKeyValuePair>::Resize;
constinit const ArrayResizeFunction g_DynamicObjectArrayResize = &TArrayContainerOperations<ZVariant>::Resize;
