#pragma once
// Test support (header only; include it from tests only): a resource table, a resource manager, an
// in-memory resource source and the synchronous streamer, installed as the process-wide table and
// manager while the object lives (the previous ones come back afterwards).
//
//   ZTestResourceSystem resources;
//   resources.Source().AddResource(id, MakeResourceType("CBLU"), bytes, size, {...});
//   ZMyInstaller installer;                                // registers itself for its type
//   ZResourcePtr pointer = resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
//   resources.UpdateUntilIdle();                           // reads and installs, dependencies first
//
// Resources hand in with ids, four-letter types, data bytes and references with table flag bytes
// (MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY) ...). Installs run in
// ZResourceManager::Update. The table is small at first (it grows as a real one does). Global
// resource slots are released when it goes: slots a test registers must outlive it (or the test
// releases them itself, ZResourceManager::ReleaseGlobalResourceSlots). Installers declared after it
// go first: installers whose ReleaseResource does work unregister in their own destructor.
#include <cstdint>

#include "platform/os/Thread.h"

#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZMemoryResourceSource.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZSynchronousResourceStreamer.h"

class ZTestResourceSystem {
public:
    static ZResourceTable::SSizes SmallSizes() {
        ZResourceTable::SSizes sizes;
        sizes.m_nInitialEntries = 1024;
        sizes.m_nIdBuckets = 1024;
        sizes.m_nReferenceWords = 1024;
        return sizes;
    }

    explicit ZTestResourceSystem(bool usePackageFiles = false, const ZResourceTable::SSizes& sizes = SmallSizes())
        : ZTestResourceSystem(usePackageFiles, nullptr, sizes) {}
    // Reads through another source (not owned; the in-memory one when null).
    ZTestResourceSystem(bool usePackageFiles, IResourceSource* source, const ZResourceTable::SSizes& sizes = SmallSizes())
        : m_pPreviousTable(GetResourceTable()), m_pPreviousManager(GetResourceManager()),
          m_Table(usePackageFiles, sizes) {
        RegisterResourceTypes();
        SetResourceTable(&m_Table);
        m_pManager = new ZResourceManager(&m_Table);
        SetResourceManager(m_pManager);
        m_pStreamer = new ZSynchronousResourceStreamer(m_pManager, source != nullptr ? source : &m_Source);
        m_pManager->SetStreamer(m_pStreamer);
    }

    ~ZTestResourceSystem() {
        m_pStreamer->Stop();
        m_pManager->ReleaseGlobalResourceSlots();
        delete m_pManager;
        m_pManager = nullptr;
        delete m_pStreamer;
        SetResourceManager(m_pPreviousManager);
        SetResourceTable(m_pPreviousTable);
    }

    ZTestResourceSystem(const ZTestResourceSystem&) = delete;
    ZTestResourceSystem& operator=(const ZTestResourceSystem&) = delete;

    ZResourceTable& Table() { return m_Table; }
    ZResourceManager& Manager() { return *m_pManager; }
    ZMemoryResourceSource& Source() { return m_Source; }
    ZSynchronousResourceStreamer& Streamer() { return *m_pStreamer; }

    // Main-loop updates (no budget) until nothing is in flight and the streamer has nothing
    // queued, giving the install thread its turn between them; at most maxRounds updates. True
    // when that state was reached (then one more update calls the listeners of the last
    // installs).
    bool UpdateUntilIdle(int maxRounds = 100000) { return UpdateResourcesUntilIdle(*m_pManager, *m_pStreamer, maxRounds); }

    // The same for any manager and streamer.
    static bool UpdateResourcesUntilIdle(ZResourceManager& manager, IResourceStreamer& streamer, int maxRounds) {
        for (int round = 0; round < maxRounds; ++round) {
            manager.Update(true, 0.0f);
            if (manager.IsIdle() && streamer.IsIdle()) {
                manager.Update(true, 0.0f);
                return true;
            }
            platform::YieldThread();
        }
        return false;
    }

private:
    ZResourceTable* m_pPreviousTable;
    ZResourceManager* m_pPreviousManager;
    ZResourceTable m_Table;
    ZMemoryResourceSource m_Source;
    ZResourceManager* m_pManager = nullptr;
    ZSynchronousResourceStreamer* m_pStreamer = nullptr;
};
