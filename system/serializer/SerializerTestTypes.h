#pragma once
// The reflected types the serializer module declares to exercise the serializers. They are
// registered with the type registry when the module registers its components (or by
// RegisterSerializerTestTypes, which tests may call directly).
//
//   STestStruct (32 bytes, alignment 8): stringField ZString at 0, intField uint32 at 16,
//     floatField float32 at 20, enumField STestStruct.ETestEnum at 24.
//   STestStruct2 (40 bytes, alignment 8): arrayField TArray<STestStruct> at 0, variantField
//     ZVariant at 24.
//   SSerializedValue (1 byte): no members.
//   STestStruct.ETestEnum (4 bytes): the values 3 and 5.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

struct STestStruct {
    enum ETestEnum : int32_t {
        eTestValueThree = 3,
        eTestValueFive = 5,
    };

    ZString stringField;
    uint32_t intField = 0;
    float floatField = 0.0f;
    ETestEnum enumField = eTestValueThree;

    bool operator==(const STestStruct& other) const {
        return stringField == other.stringField && intField == other.intField && floatField == other.floatField &&
               enumField == other.enumField;
    }
};

struct STestStruct2 {
    TArray<STestStruct> arrayField;
    ZVariant variantField;
};

struct SSerializedValue {};

// Registers the four types and TArray<STestStruct>; repeated calls change nothing.
void RegisterSerializerTestTypes();
