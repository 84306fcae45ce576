#pragma once
// The process-wide global bone registry: every bone name gets a small integer, its global bone id.
// Ids 0 to 143 are the built-in names (ground, pelvis, spine, ...); every other name gets the next
// id when it is first registered. Names are stored once, lower-cased by ASCII rules, in the name
// store; the store grows by further blocks when it is full, so stored names never move. A reset
// (at every scene transition) empties the registry, registers the built-in names again and raises
// the reset event; rigs then register their names again.
//
// Every operation takes the registry's lock. The reset event has its own lock, never taken while
// the registry's lock is held: listeners (rigs) register names from inside the event.
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"

class ZAnimationRig;

// The bone flags record: set when the bone's name contains the word, compared without case.
struct SBoneFlags {
    uint8_t m_nBits;

    static constexpr uint8_t kGround = 1;    // "ground"
    static constexpr uint8_t kXtra = 2;      // "xtra"
    static constexpr uint8_t kAlligner = 4;  // "alligner"
    static constexpr uint8_t kAttacher = 8;  // "attacher"
    static constexpr uint8_t kTwist = 16;    // "twist"

    bool bGround() const { return (m_nBits & kGround) != 0; }
    bool bXtra() const { return (m_nBits & kXtra) != 0; }
    bool bAlligner() const { return (m_nBits & kAlligner) != 0; }
    bool bAttacher() const { return (m_nBits & kAttacher) != 0; }
    bool bTwist() const { return (m_nBits & kTwist) != 0; }
};
static_assert(sizeof(SBoneFlags) == 1);

// The case-insensitive name map's hash and match.
struct SBoneNameHashNoCase {
    uint32_t operator()(const ZString& key) const;
};
struct SBoneNameEqualNoCase {
    bool operator()(const ZString& a, const ZString& b) const;
};

class ZGlobalBoneRegistry : public IComponentInterface {
public:
    static constexpr uint32_t kFixedNameCount = 144;
    static constexpr uint32_t kNameStoreBytes = 0x20000;
    static constexpr uint32_t kInitialBuckets = 4096;

    // Sets the registry up (maps of 4096 buckets, the built-in names) and makes it the process's
    // registry when there is none yet.
    ZGlobalBoneRegistry();
    ~ZGlobalBoneRegistry() override;
    ZGlobalBoneRegistry(const ZGlobalBoneRegistry&) = delete;
    ZGlobalBoneRegistry& operator=(const ZGlobalBoneRegistry&) = delete;

    // IComponentInterface (not reference counted).
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // Statistics kept for the physics resource reader.
    virtual int32_t GetNameCount();
    virtual void SetNameCount(int32_t count);
    virtual int32_t GetNameBytes();
    virtual void SetNameBytes(int32_t bytes);

    // The id of the name, registered when it is new. Never fails.
    int32_t GetBoneId(const char* name);
    int32_t GetBoneId(const char* name, uint32_t length);
    // The id of the name, or -1 when it is not registered.
    int32_t FindBoneId(const ZString& name);
    // The registered (lower-case) name of the id; the empty string for an unknown id. The
    // characters stay valid until the next reset.
    ZString GetBoneName(int32_t id);
    // The flags of the id (cached until the next reset); all clear for an unknown id.
    SBoneFlags GetBoneFlags(int32_t id);
    // Empties the registry, registers the built-in names again and raises the reset event.
    void Reset();
    // The bulk registration of rig set-up: one lock for all of the rig's names.
    void RegisterBoneNames(ZAnimationRig& rig, uint32_t count);
    // Registers count names under one lock; ids[i] receives the id of names[i].
    void RegisterNames(const ZString* names, uint32_t count, int32_t* ids);
    // Registry entries (names) in use: the next new name's id.
    uint32_t GetRegisteredCount();
    uint32_t GetNameStoreUsed();

    // The reset event's listeners (called on the resetting thread, after the lock is released).
    void AddResetListener(const ZDelegate<void()>& listener);
    void RemoveResetListener(const ZDelegate<void()>& listener);

    // The process's registry (the first one set up, until it is destroyed), or null.
    static ZGlobalBoneRegistry* GetInstance();
    static TypeID StaticTypeID() { return TypeOf<ZGlobalBoneRegistry>(); }

private:
    struct SNameBlock {
        SNameBlock* m_pNext;
        uint32_t m_nUsed;
        uint32_t m_nCapacity;
        char* Characters() { return reinterpret_cast<char*>(this + 1); }
    };

    int32_t GetBoneIdLocked(const char* name, uint32_t length);
    // Stores the lower-cased name; returns a static-literal string over the stored bytes.
    ZString StoreName(const char* name, uint32_t length);
    void ClearLocked();

    platform::RecursiveMutex m_lock;
    platform::RecursiveMutex m_eventLock;
    ZEvent<void()> m_eReset;
    THashMap<ZString, int32_t, SBoneNameHashNoCase, SBoneNameEqualNoCase> m_mapNameToId;
    THashMap<uint32_t, ZString> m_mapIdToName;
    THashMap<uint32_t, SBoneFlags> m_mapIdToFlags;
    uint32_t m_nNameStoreUsed = 0;
    char* m_aNameStore = nullptr;      // kNameStoreBytes
    uint32_t m_nFirstBlockUsed = 0;
    SNameBlock* m_pExtraBlocks = nullptr; // further blocks once the first is full
    int32_t m_nNamesAddedByPhysics = 0;
    int32_t m_nNameBytesAddedByPhysics = 0;
};

// The built-in names in id order.
extern const char* const g_aFixedBoneNames[ZGlobalBoneRegistry::kFixedNameCount];

// A static-literal ZString over characters that outlive every copy of it (copies and releases
// never touch the string collection).
ZString MakeStaticTextString(const char* characters, uint32_t length);
