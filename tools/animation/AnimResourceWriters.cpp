// The element access of arrays of records larger than TArray's inline storage inlines the
// inline-storage relocation, a path those arrays never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "tools/animation/AnimResourceWriters.h"

#include <cstring>

#include "runtime/morpheme/ZAnimSetVariation.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/morpheme/ZAMDTake.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/ZBinarySerializer.h"
#include "tools/animation/AnimSkeleton.h"
#include "tools/animation/ByteWriter.h"

namespace {

std::vector<uint8_t> Serialize(const ZVariantRef& value) {
    TArray<uint8_t> bytes;
    ZMemoryOutputStream stream(&bytes);
    ZBinarySerializer serializer(&stream);
    if (!serializer.Serialize(value)) return {};
    return std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Size());
}

uint32_t DataSize(const std::vector<uint8_t>& image) {
    bin1::SHeader header;
    std::memcpy(&header, image.data(), sizeof header);
    return header.GetDataSize();
}

// Writes resource pointer fields ({0x80000000, NOT number}, or the null pointer for -1) into
// the data block and appends the segment that names them.
void AddResourcePointers(std::vector<uint8_t>& image, const std::vector<std::pair<uint32_t, int32_t>>& fields) {
    if (fields.empty()) return;
    std::vector<uint32_t> payload{uint32_t(fields.size())};
    for (const auto& [offset, number] : fields) {
        const uint32_t words[2] = {0x80000000u, number < 0 ? 0u : ~uint32_t(number)};
        std::memcpy(image.data() + bin1::kHeaderSize + offset, words, sizeof words);
        payload.push_back(offset);
    }
    const uint32_t id = bin1::kResourceIDAndPointerSegment, size = uint32_t(payload.size() * 4);
    const size_t at = image.size();
    image.resize(at + 8 + size);
    std::memcpy(image.data() + at, &id, 4);
    std::memcpy(image.data() + at + 4, &size, 4);
    std::memcpy(image.data() + at + 8, payload.data(), size);
    image[6] = uint8_t(image[6] + 1);
}

uint64_t ReadData64(const std::vector<uint8_t>& image, uint32_t offset) {
    uint64_t v;
    std::memcpy(&v, image.data() + bin1::kHeaderSize + offset, 8);
    return v;
}

} // namespace

std::vector<uint8_t> WriteBoneData(const ZAnimSkeleton& skeleton, const SBoneDataDesc& d) {
    const std::vector<SBoneRecord> records = skeleton.MakeRecords();
    const std::vector<SQV> bind = skeleton.MakeBindPose();
    const std::vector<SMatrix43> inverse = skeleton.MakeInverseBindMatrices();
    const uint32_t n = uint32_t(records.size());
    ZByteWriter w;
    w.Put<uint32_t>(0);
    const size_t h = w.Align(16);
    w.Reserve(7 * 4);
    w.Patch<uint32_t>(0, uint32_t(h));
    w.Patch<uint32_t>(h, n);
    w.Patch<uint32_t>(h + 4, d.m_nHeaderWord1);
    const size_t recordsAt = w.Align(16);
    w.PutBytes(records.data(), records.size() * sizeof(SBoneRecord));
    const size_t bindAt = w.Align(16);
    w.PutBytes(bind.data(), bind.size() * sizeof(SQV));
    const size_t inverseAt = w.Align(16);
    w.PutBytes(inverse.data(), inverse.size() * sizeof(SMatrix43));
    const size_t constraintsAt = w.Align(4);
    w.Put<uint32_t>(uint32_t(d.m_aAimConstraints.size() + d.m_nUnreadConstraints));
    for (const SAimConstraintRecord& r : d.m_aAimConstraints) w.Put(r);
    for (uint32_t i = 0; i < d.m_nUnreadConstraints; ++i) {
        const uint8_t record[8] = {2, 0, 0, 0, 0, 0, 0, 0};
        w.PutBytes(record, sizeof record);
    }
    // Named poses.
    std::vector<uint8_t> entries, bones;
    std::vector<int32_t> starts, counts, nameOffsets;
    std::string names;
    for (const SNamedPoseDesc& pose : d.m_aNamedPoses) {
        starts.push_back(int32_t(entries.size() / 48));
        counts.push_back(int32_t(pose.m_aEntries.size()));
        for (size_t i = 0; i < pose.m_aEntries.size(); ++i) {
            float record[12] = {pose.m_aEntries[i].Rotation.x,    pose.m_aEntries[i].Rotation.y,
                                pose.m_aEntries[i].Rotation.z,    pose.m_aEntries[i].Rotation.w,
                                pose.m_aEntries[i].Translation.x, pose.m_aEntries[i].Translation.y,
                                pose.m_aEntries[i].Translation.z, 0.0f,
                                1.0f,                             1.0f,
                                1.0f,                             0.0f};
            entries.insert(entries.end(), reinterpret_cast<uint8_t*>(record), reinterpret_cast<uint8_t*>(record) + 48);
            const uint32_t bone = i < pose.m_aBones.size() ? pose.m_aBones[i] : 0;
            bones.insert(bones.end(), reinterpret_cast<const uint8_t*>(&bone), reinterpret_cast<const uint8_t*>(&bone) + 4);
        }
        nameOffsets.push_back(int32_t(names.size()));
        names += pose.m_sName;
        names.push_back('\0');
    }
    const size_t section = w.Align(4);
    w.Reserve(40);
    const size_t entriesAt = w.Align(4);
    w.PutBytes(entries.data(), entries.size());
    const size_t bonesAt = w.PutBytes(bones.data(), bones.size());
    const size_t startsAt = w.PutBytes(starts.data(), starts.size() * 4);
    const size_t countsAt = w.PutBytes(counts.data(), counts.size() * 4);
    const size_t namesAt = w.PutBytes(names.data(), names.size());
    const size_t nameOffsetsAt = w.Align(4);
    w.PutBytes(nameOffsets.data(), nameOffsets.size() * 4);
    const size_t lookupAt = w.PutBytes(d.m_aLookupData.data(), d.m_aLookupData.size() * 4);
    const uint32_t words[10] = {uint32_t(entriesAt), uint32_t(bonesAt),  0,
                                uint32_t(startsAt),  uint32_t(countsAt), uint32_t(d.m_aNamedPoses.size()),
                                uint32_t(namesAt),   uint32_t(nameOffsetsAt), uint32_t(lookupAt),
                                uint32_t(d.m_aLookupData.size())};
    for (int i = 0; i < 10; ++i) w.Patch<uint32_t>(section + 4 * size_t(i), words[i]);
    const uint32_t header[5] = {uint32_t(recordsAt), uint32_t(bindAt), uint32_t(inverseAt), uint32_t(constraintsAt),
                                uint32_t(section)};
    for (int i = 0; i < 5; ++i) w.Patch<uint32_t>(h + 8 + 4 * size_t(i), header[i]);
    w.Align(16);
    return w.Take();
}

std::vector<uint8_t> WriteSelectMatrix(float first, float second, int32_t value, const std::vector<int32_t>& entries) {
    ZByteWriter w;
    w.Put(first);
    w.Put(second);
    w.Put(value);
    w.Put<uint32_t>(uint32_t(entries.size()));
    w.PutBytes(entries.data(), entries.size() * 4);
    return w.Take();
}

std::vector<uint8_t> WriteBoneMask(const std::vector<float>& weights) {
    RegisterAnimSetVariationTypes();
    TArray<float> array;
    array.AssignRange(weights.data(), uint32_t(weights.size()));
    return Serialize(ZVariantRef(array));
}

std::vector<uint8_t> WriteAnimationMetadata(const ZAMDTake& take, int32_t customDataReference) {
    RegisterAnimSetVariationTypes();
    if (customDataReference < 0) return Serialize(ZVariantRef(take));
    // The custom data holds a resource pointer: the variant's value offset is at data 32.
    ZAMDTake copy = take;
    ZResourcePtr pointer;
    copy.m_customData = ZVariant(ZVariantRef(pointer));
    std::vector<uint8_t> image = Serialize(ZVariantRef(copy));
    if (image.empty()) return image;
    const uint64_t valueOffset = ReadData64(image, 32);
    if (valueOffset + 8 <= DataSize(image)) AddResourcePointers(image, {{uint32_t(valueOffset), customDataReference}});
    return image;
}

std::vector<uint8_t> WriteAnimSetVariation(const std::vector<SVariationEntryDesc>& entries) {
    RegisterAnimSetVariationTypes();
    TArray<SPackedAnimSetEntry> array;
    for (const SVariationEntryDesc& e : entries) {
        SPackedAnimSetEntry* entry = array.EmplaceBack();
        entry->m_sName = ZString::FromCString(e.m_sName.c_str());
    }
    std::vector<uint8_t> image = Serialize(ZVariantRef(array));
    if (image.empty() || entries.empty()) return image;
    const uint64_t first = ReadData64(image, 0);
    std::vector<std::pair<uint32_t, int32_t>> fields;
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t at = uint32_t(first + i * sizeof(SPackedAnimSetEntry));
        fields.emplace_back(at + 16, entries[i].m_nAnimationReference);
        fields.emplace_back(at + 24, entries[i].m_nBoneMaskReference);
    }
    AddResourcePointers(image, fields);
    return image;
}
