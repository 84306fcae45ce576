#pragma once
// ZPackageWriter: writes chunk package files ("GKPR" version 1 or "2KPR" version 2; base, patch and
// language files, with deleted-id lists) exactly as the engine reads them, from resources given as
// runtime id, four-letter type, data bytes and references with table flag bytes. The
// entity-authoring kit and tests hand resources in through AddResource; Write lays the file out:
// header, deleted list, index, resource headers with their reference blocks (any of the four
// layouts), then the data, stored plain or as an LZ4 block, optionally scrambled.
//
//   ZPackageWriter writer;
//   SPackageWriterResource& resource = writer.AddResource(id, MakeResourceType("TEMP"), bytes, size);
//   resource.m_bCompress = true;
//   resource.m_aReferences.PushBack(SPackageWriterReference::Install(otherId));
//   writer.WriteFile("runtime/chunk0.rpkg"_zs, error);
//
// Also: WriteLooseResourceFile (a resource as a loose file: header, reference block, data) and
// ZPackageDefinitionWriter (the text of "packagedefinition.txt", plain or enciphered).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZRuntimeResourceID.h"

// The four stored layouts of a reference block.
enum class EReferenceLayout : uint8_t {
    IdsWithRawFlags,    // count bits 30 and 31: flag bytes, then ids
    NamesWithRawFlags,  // bit 30: flag bytes, then names
    IdsWithStoredFlags, // bit 31: ids, then stored flag bytes
    NamesWithFlagWords, // neither: 8 unread bytes, flag words, then names
};

struct SPackageWriterReference {
    ZRuntimeResourceID m_ID;
    uint8_t m_nFlags = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY); // table flag byte
    ZString m_sPath; // the name layouts write it (lower-cased); the id is then its hash

    static SPackageWriterReference Install(const ZRuntimeResourceID& id);
    static SPackageWriterReference Load(const ZRuntimeResourceID& id);
    static SPackageWriterReference Weak(const ZRuntimeResourceID& id);
    // A reference by path (its id is the path's hash).
    static SPackageWriterReference FromPath(const ZString& path, EResourceReferenceKind kind);
};

struct SPackageWriterResource {
    ZRuntimeResourceID m_ID;
    uint32_t m_nType = 0;
    TArray<uint8_t> m_aData;
    TArray<SPackageWriterReference> m_aReferences;
    EReferenceLayout m_eLayout = EReferenceLayout::IdsWithRawFlags;
    bool m_bCompress = false; // an LZ4 block (data of 0 bytes is always stored plain)
    bool m_bScramble = false;
};

class ZPackageWriter {
public:
    ZPackageWriter() = default;

    // 1 ("GKPR") or 2 ("2KPR", the default).
    void SetVersion(int32_t version) { m_nVersion = version == 1 ? 1 : 2; }
    // A patch file carries a deleted list; a version 1 patch must be named "...patch...".
    void SetPatch(bool patch) { m_bPatch = patch; }
    // Ids the files mounted before this patch in the same mount no longer provide.
    void AddDeletedId(const ZRuntimeResourceID& id) { m_aDeletedIds.PushBack(id); }

    // Adds a resource (the reference comes back for its options and references). Resources keep
    // the order they were added in.
    SPackageWriterResource& AddResource(const ZRuntimeResourceID& id, uint32_t type, const void* data, uint32_t size);
    SPackageWriterResource& AddResource(const SPackageWriterResource& resource);
    uint32_t GetResourceCount() const { return m_aResources.Size(); }

    // The whole file; false with the reason when a reference block or the data cannot be written.
    bool Write(TArray<uint8_t>& out, ZString& error) const;
    bool WriteFile(const ZString& path, ZString& error) const;

    // A resource's reference block in its layout (empty for no references).
    static bool WriteReferenceBlock(const TArray<SPackageWriterReference>& references, EReferenceLayout layout,
                                    TArray<uint8_t>& out, ZString& error);
    // A resource as a loose file: 24-byte header, reference block, the data (plain).
    static bool WriteLooseResourceFile(const SPackageWriterResource& resource, TArray<uint8_t>& out, ZString& error);

private:
    // Appends the resource's 24-byte header and its reference block.
    static bool AppendHeader(const SPackageWriterResource& resource, TArray<uint8_t>& out, ZString& error);

    int32_t m_nVersion = 2;
    bool m_bPatch = false;
    TArray<ZRuntimeResourceID> m_aDeletedIds;
    TArray<SPackageWriterResource> m_aResources;
};

// The text of a package definition, line by line, and its file (plain or enciphered with the text
// container key, as the engine reads either).
class ZPackageDefinitionWriter {
public:
    // "@partition name=<name> type=<type> patchlevel=<n> [parent=<parent>]".
    void AddPartition(const ZString& name, const ZString& type, int32_t patchLevel, const ZString& parent = ZString());
    // "@chunk patchlevel=<n>" / "@dlc patchlevel=<n>".
    void AddChunk(int32_t patchLevel);
    void AddDlc(int32_t patchLevel);
    // "@lang <code>".
    void AddLanguage(const ZString& code);
    // A resource path of the partition above it (written lower-cased).
    void AddPath(const ZString& path);
    void AddComment(const ZString& text);

    ZString GetText() const;
    bool WriteFile(const ZString& path, bool encipher, ZString& error) const;

private:
    TArray<ZString> m_aLines;
};

// Writes bytes to a file (replacing it); false with the reason.
bool WriteBytesToFile(const ZString& path, const TArray<uint8_t>& bytes, ZString& error);
