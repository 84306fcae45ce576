#include "runtime/physics_physx/ZPhysicsResourceData.h"

#include <cstring>

#include "platform/physics/CookedMeshFormat.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsMesh.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZRuntimeResourceID.h"
#include "system/physics/ZPhysXUserStream.h"

using namespace platform;

namespace {

// The smallest size of each kind of element: a reported count that cannot fit in the bytes left
// is an overrun before anything is reserved for it.
constexpr uint32_t kMinConvexElement = 8 + 28 + cooked::kHeaderSize;
constexpr uint32_t kMinTriangleElement = 8 + cooked::kHeaderSize;
constexpr uint32_t kMinPrimitiveElement = 4 + 4 + 8 + 28;
constexpr uint32_t kMinBoneBody = 4 + 4 + 1 + 12 + 1 + 4 + 4 + 4;
constexpr uint32_t kMinKinematicPart = 4 + 4 + 1 + 4;

enum class EBlock { Ok, Failed, Overrun };

void ReleaseMeshes(TArray<SCollisionShapeEntry>& entries) {
    for (SCollisionShapeEntry& entry : entries) {
        if (entry.geometry.getType() == GeometryType::eCONVEXMESH && entry.geometry.convexMesh().convexMesh != nullptr) {
            entry.geometry.convexMesh().convexMesh->release();
        } else if (entry.geometry.getType() == GeometryType::eTRIANGLEMESH &&
                   entry.geometry.triangleMesh().triangleMesh != nullptr) {
            entry.geometry.triangleMesh().triangleMesh->release();
        }
    }
    entries.Clear();
}

// The reader's cursor over the resource: every read checks the bytes left.
class ZAlocReader {
public:
    ZAlocReader(const uint8_t* data, uint32_t size, const SPhysicsResourceReadContext& context)
        : m_Stream(data, size), m_Context(context) {}

    ZPhysXUserStream& Stream() { return m_Stream; }
    uint32_t Left() const { return m_Stream.GetBytesLeft(); }
    bool U32(uint32_t& value) { return m_Stream.ReadExact(&value, 4); }
    bool F32(float& value) { return m_Stream.ReadExact(&value, 4); }
    // A four-byte tag: three letters and a zero byte.
    bool Tag(char tag[4]) { return m_Stream.ReadExact(tag, 4); }
    static bool IsTag(const char tag[4], const char* letters) { return std::memcmp(tag, letters, 3) == 0 && tag[3] == 0; }
    // A zero-terminated string that ends inside the data.
    bool String(const char*& text, uint32_t& length) {
        const uint8_t* start = m_Stream.GetData() + m_Stream.tell();
        const uint32_t left = Left();
        const void* end = std::memchr(start, 0, left);
        if (end == nullptr) return false;
        text = reinterpret_cast<const char*>(start);
        length = uint32_t(static_cast<const uint8_t*>(end) - start);
        m_Stream.seek(m_Stream.tell() + length + 1);
        return true;
    }
    // The count of a block whose elements are at least minimum bytes each.
    bool Count(uint32_t& count, uint32_t minimum) { return U32(count) && uint64_t(count) * minimum <= Left(); }

    uint8_t SecondContactGroup(uint32_t layer) const {
        return m_Context.m_pCollisionManager != nullptr ? m_Context.m_pCollisionManager->LayerUsesSecondContactGroup(layer) : 1;
    }

    // A cooked record must lie within the data; the kit then reads and checks it.
    EBlock CookedRecordFits() {
        if (Left() < cooked::kHeaderSize) return EBlock::Overrun;
        cooked::SHeader header;
        std::memcpy(&header, m_Stream.GetData() + m_Stream.tell(), sizeof header);
        return header.m_nLength >= cooked::kHeaderSize && header.m_nLength <= Left() ? EBlock::Ok : EBlock::Overrun;
    }

    EBlock ReadConvexBlock(TArray<SCollisionShapeEntry>& entries);
    EBlock ReadTriangleBlock(TArray<SCollisionShapeEntry>& entries);
    EBlock ReadPrimitiveBlock(TArray<SCollisionShapeEntry>& entries);
    EBlock ReadBoneBlock(ZPhysicsResourceData& data);
    EBlock ReadKinematicBlock(ZPhysicsResourceData& data);

private:
    EBlock BlockStart(const char* letters, uint32_t& count, uint32_t minimum) {
        char tag[4];
        if (!Tag(tag) || !Count(count, minimum)) return EBlock::Overrun;
        return IsTag(tag, letters) ? EBlock::Ok : EBlock::Failed;
    }
    int32_t BoneId(const char* name, uint32_t length) const {
        return m_Context.m_pBoneIdResolver != nullptr ? m_Context.m_pBoneIdResolver(name, length) : -1;
    }

    ZPhysXUserStream m_Stream;
    const SPhysicsResourceReadContext& m_Context;
};

EBlock ZAlocReader::ReadConvexBlock(TArray<SCollisionShapeEntry>& entries) {
    uint32_t count;
    EBlock start = BlockStart("CVX", count, kMinConvexElement);
    if (start != EBlock::Ok) return start;
    for (uint32_t i = 0; i < count; ++i) {
        SCollisionShapeEntry entry;
        if (!ReadShapeEntryTail(entry, m_Stream)) return EBlock::Overrun;
        if (CookedRecordFits() != EBlock::Ok) return EBlock::Overrun;
        ConvexMesh* mesh = m_Context.m_pPhysics != nullptr ? m_Context.m_pPhysics->createConvexMesh(m_Stream) : nullptr;
        if (mesh == nullptr) return EBlock::Failed;
        entry.geometry = ConvexMeshGeometry(mesh);
        entry.bSecondContactGroup = 1;
        entries.PushBack(entry);
    }
    return EBlock::Ok;
}

EBlock ZAlocReader::ReadTriangleBlock(TArray<SCollisionShapeEntry>& entries) {
    uint32_t count;
    EBlock start = BlockStart("TRI", count, kMinTriangleElement);
    if (start != EBlock::Ok) return start;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t layer, shapeClass;
        if (!U32(layer) || !U32(shapeClass)) return EBlock::Overrun;
        if (CookedRecordFits() != EBlock::Ok) return EBlock::Overrun;
        TriangleMesh* mesh = m_Context.m_pPhysics != nullptr ? m_Context.m_pPhysics->createTriangleMesh(m_Stream) : nullptr;
        if (mesh == nullptr) return EBlock::Failed;
        SCollisionShapeEntry entry;
        entry.geometry = TriangleMeshGeometry(mesh);
        entry.nCollisionLayer = layer;
        entry.nShapeClass = uint8_t(shapeClass);
        entry.bSecondContactGroup = 1;
        entries.PushBack(entry);
    }
    return EBlock::Ok;
}

EBlock ZAlocReader::ReadPrimitiveBlock(TArray<SCollisionShapeEntry>& entries) {
    uint32_t count;
    EBlock start = BlockStart("ICP", count, kMinPrimitiveElement);
    if (start != EBlock::Ok) return start;
    for (uint32_t i = 0; i < count; ++i) {
        char kind[4];
        if (!Tag(kind)) return EBlock::Overrun;
        SCollisionShapeEntry entry;
        float sizes[3] = {0.0f, 0.0f, 0.0f};
        const int sizeCount = IsTag(kind, "SPH") ? 1 : IsTag(kind, "CAP") ? 2 : IsTag(kind, "BOX") ? 3 : 0;
        if (sizeCount == 0) return EBlock::Failed;
        for (int k = 0; k < sizeCount; ++k) {
            if (!F32(sizes[k])) return EBlock::Overrun;
        }
        if (!ReadShapeEntryTail(entry, m_Stream)) return EBlock::Overrun;
        if (sizeCount == 1) {
            entry.geometry = SphereGeometry(sizes[0]);
        } else if (sizeCount == 2) {
            entry.geometry = CapsuleGeometry(sizes[0], sizes[1]);
            // The file's capsules stand along their Z axis; the kit's lie along X: the rotation
            // read is followed by -90 degrees about the local X axis.
            const Quat read(entry.qLocalRotation.x, entry.qLocalRotation.y, entry.qLocalRotation.z, entry.qLocalRotation.w);
            const Quat turned = read * Quat(-0.70710677f, 0.0f, 0.0f, 0.70710677f);
            entry.qLocalRotation = SVector4{turned.x, turned.y, turned.z, turned.w};
        } else {
            entry.geometry = BoxGeometry(sizes[0], sizes[1], sizes[2]);
        }
        entry.bSecondContactGroup = SecondContactGroup(entry.nCollisionLayer);
        entries.PushBack(entry);
    }
    return EBlock::Ok;
}

void DeleteBoneTable(SBoneTable* table) {
    if (table == nullptr) return;
    for (SBoneCollisionBody& body : table->m_aBodies) {
        if (body.m_pShape != nullptr) body.m_pShape->Release();
        body.m_pShape = nullptr;
    }
    for (auto& entry : table->m_BoneMap) {
        if (entry.m_value.m_pEntries != nullptr) {
            ReleaseMeshes(*entry.m_value.m_pEntries);
            DeleteObject(entry.m_value.m_pEntries);
        }
    }
    DeleteObject(table);
}

void DeleteKinematicParts(TArray<SKinematicBonePart>* parts) {
    if (parts == nullptr) return;
    for (SKinematicBonePart& part : *parts) {
        if (part.m_pShape != nullptr) part.m_pShape->Release();
        DeleteObject(part.m_pEntries);
    }
    DeleteObject(parts);
}

EBlock ZAlocReader::ReadBoneBlock(ZPhysicsResourceData& data) {
    uint32_t rawCount;
    char tag[4];
    if (!Tag(tag) || !U32(rawCount)) return EBlock::Overrun;
    // Only the low 16 bits count.
    const uint32_t count = rawCount & 0xFFFF;
    if (uint64_t(count) * kMinBoneBody > Left()) return EBlock::Overrun;
    if (!IsTag(tag, "BCP")) return EBlock::Failed;
    if (count == 0) return EBlock::Ok;
    const bool keep = m_Context.m_pBoneIdResolver != nullptr;
    auto* table = NewObject<SBoneTable>();
    if (table == nullptr) return EBlock::Failed;
    table->m_aBodies.Resize(count);
    table->m_BoneMap.Rehash(count);
    THashMap<uint32_t, uint32_t> boneOfBody;
    EBlock result = EBlock::Ok;
    for (uint32_t i = 0; i < count && result == EBlock::Ok; ++i) {
        SBoneCollisionBody& body = table->m_aBodies[i];
        uint32_t id, parentId, a, b, c, linkedCount, hasPrimitives, hasConvexes;
        const char* boneName;
        const char* path;
        uint32_t boneLength, pathLength;
        if (!U32(id) || !U32(parentId) || !String(boneName, boneLength) || !U32(a) || !U32(b) || !U32(c) ||
            !String(path, pathLength) || !Count(linkedCount, 4)) {
            result = EBlock::Overrun;
            break;
        }
        id &= 0xFFFF;
        parentId &= 0xFFFF;
        const uint32_t boneId = uint32_t(BoneId(boneName, boneLength));
        boneOfBody[id] = boneId;
        for (uint32_t k = 0; k < linkedCount; ++k) {
            uint32_t linked;
            U32(linked);
            body.m_aLinked.PushBack(uint16_t(linked & 0xFFFF));
        }
        if (!U32(hasPrimitives) || !U32(hasConvexes)) {
            result = EBlock::Overrun;
            break;
        }
        body.m_bNoShape = hasPrimitives == 0 && hasConvexes == 0;
        body.m_bFlagA = a != 0 || i == 0;
        body.m_bFlagB = b != 0;
        body.m_nValueC = c;
        body.m_nIndex = uint16_t(i);
        body.m_nBoneId = boneId;
        SBoneMapEntry& mapEntry = table->m_BoneMap[boneId];
        mapEntry.m_nIndex = uint16_t(i);
        if (mapEntry.m_pEntries == nullptr) mapEntry.m_pEntries = NewObject<TArray<SCollisionShapeEntry>>();
        else ReleaseMeshes(*mapEntry.m_pEntries);
        if (mapEntry.m_pEntries == nullptr) {
            result = EBlock::Failed;
            break;
        }
        // The resource the path names (lower-cased).
        if (pathLength != 0) {
            const ZRuntimeResourceID resourceId = ZRuntimeResourceID::FromResourceID(ZString::FromBytes(path, pathLength).ToLower());
            ZResourceManager* manager = GetResourceManager();
            if (resourceId.IsValid() && manager != nullptr && keep) manager->GetResourcePtr(body.m_Resource, resourceId);
        }
        // The parent, among the bodies read so far.
        uint32_t parent = 0;
        if (const uint32_t* parentBone = boneOfBody.FindValue(parentId)) {
            if (const SBoneMapEntry* parentEntry = table->m_BoneMap.FindValue(*parentBone)) parent = parentEntry->m_nIndex;
        }
        body.m_nParent = uint16_t(parent);
        if (parent < i) table->m_aBodies[parent].m_aChildren.PushBack(uint16_t(i));
        if (hasPrimitives != 0) result = ReadPrimitiveBlock(*mapEntry.m_pEntries);
        if (result == EBlock::Ok && hasConvexes != 0) result = ReadConvexBlock(*mapEntry.m_pEntries);
        if (result == EBlock::Ok && (hasPrimitives != 0 || hasConvexes != 0)) {
            body.m_pShape = NewObject<ZCollisionShape>(mapEntry.m_pEntries, false);
        }
    }
    if (result == EBlock::Ok) {
        // Linked ids become body indices; ids of no body go.
        for (SBoneCollisionBody& body : table->m_aBodies) {
            TArray<uint16_t> linked;
            for (uint16_t id : body.m_aLinked) {
                const uint32_t* bone = boneOfBody.FindValue(id);
                const SBoneMapEntry* entry = bone != nullptr ? table->m_BoneMap.FindValue(*bone) : nullptr;
                if (entry != nullptr) linked.PushBack(entry->m_nIndex);
            }
            body.m_aLinked = linked;
        }
    }
    if (result != EBlock::Ok || !keep) {
        DeleteBoneTable(table);
        return result;
    }
    data.m_pBoneTable = table;
    return EBlock::Ok;
}

EBlock ZAlocReader::ReadKinematicBlock(ZPhysicsResourceData& data) {
    uint32_t count;
    EBlock start = BlockStart("KBP", count, kMinKinematicPart);
    if (start != EBlock::Ok) return start;
    const bool keep = m_Context.m_pBoneIdResolver != nullptr;
    auto* parts = NewObject<TArray<SKinematicBonePart>>();
    if (parts == nullptr) return EBlock::Failed;
    parts->Resize(count);
    EBlock result = EBlock::Ok;
    for (uint32_t i = 0; i < count && result == EBlock::Ok; ++i) {
        SKinematicBonePart& part = (*parts)[i];
        uint32_t first, value, hasPrimitives;
        const char* boneName;
        uint32_t boneLength;
        if (!U32(first) || !U32(value) || !String(boneName, boneLength) || !U32(hasPrimitives)) {
            result = EBlock::Overrun;
            break;
        }
        part.m_nValue = value;
        part.m_nBoneId = uint32_t(BoneId(boneName, boneLength));
        if (hasPrimitives == 0) continue;
        part.m_pEntries = NewObject<TArray<SCollisionShapeEntry>>();
        if (part.m_pEntries == nullptr) {
            result = EBlock::Failed;
            break;
        }
        result = ReadPrimitiveBlock(*part.m_pEntries);
        if (result == EBlock::Ok) part.m_pShape = NewObject<ZCollisionShape>(part.m_pEntries, false);
    }
    if (result != EBlock::Ok || !keep) {
        DeleteKinematicParts(parts);
        return result;
    }
    data.m_pKinematicBoneParts = parts;
    return EBlock::Ok;
}

} // namespace

ZPhysicsResourceData::~ZPhysicsResourceData() {
    if (m_pCollisionShape != nullptr) {
        if (m_pCollisionShape->GetEntries() != nullptr) ReleaseMeshes(*m_pCollisionShape->GetEntries());
        m_pCollisionShape->Release();
    }
    DeleteBoneTable(m_pBoneTable);
    DeleteKinematicParts(m_pKinematicBoneParts);
}

const SBoneCollisionBody* ZPhysicsResourceData::FindBoneBody(uint32_t boneId) const {
    if (m_pBoneTable == nullptr) return nullptr;
    const SBoneMapEntry* entry = m_pBoneTable->m_BoneMap.FindValue(boneId);
    if (entry == nullptr || entry->m_nIndex >= m_pBoneTable->m_aBodies.Size()) return nullptr;
    return &m_pBoneTable->m_aBodies[entry->m_nIndex];
}

ZPhysicsResourceData* ReadPhysicsResourceData(const uint8_t* bytes, uint32_t size, const SPhysicsResourceReadContext& context) {
    if (bytes == nullptr || size < 19) {
        DebugPrintf("ALOC: %u bytes hold no header\n", size);
        return nullptr;
    }
    ZAlocReader reader(bytes, size, context);
    uint32_t content = 0, collision = 0;
    reader.U32(content);
    reader.U32(collision);
    if (collision == 0x7FFFFFFFu) collision = (content & 0x05) != 0 ? 3 : 1;
    if (std::memcmp(bytes + 8, "ID", 2) != 0 || std::memcmp(bytes + 14, "PhysX", 5) != 0) content = collision = 0;
    if (content == 0) {
        DebugPrintf("ALOC: no collision data (header or content flags)\n");
        return nullptr;
    }
    reader.Stream().seek(19);
    auto* data = NewObject<ZPhysicsResourceData>();
    if (data == nullptr) return nullptr;
    data->m_nContentFlags = content;
    data->m_nCollisionFlags = collision;
    if (collision == 0) return data;
    EBlock result = EBlock::Ok;
    if (collision & 3) {
        auto* entries = NewObject<TArray<SCollisionShapeEntry>>();
        if (content & 0x01) result = reader.ReadConvexBlock(*entries);
        if (result == EBlock::Ok && (content & 0x02)) result = reader.ReadTriangleBlock(*entries);
        if (result == EBlock::Ok && (content & 0x04)) result = reader.ReadPrimitiveBlock(*entries);
        if (result != EBlock::Ok || entries->IsEmpty()) {
            ReleaseMeshes(*entries);
            DeleteObject(entries);
        } else {
            data->m_pCollisionShape = NewObject<ZCollisionShape>(entries, true);
        }
    }
    if (result == EBlock::Ok && (collision & 0x10) && (content & 0x10)) result = reader.ReadBoneBlock(*data);
    if (result == EBlock::Ok && (collision & 0x20) && (content & 0x40)) result = reader.ReadKinematicBlock(*data);
    if (result == EBlock::Overrun) {
        DebugPrintf("ALOC: the data ends inside a block (%u bytes)\n", size);
        DeleteObject(data);
        return nullptr;
    }
    return data;
}
