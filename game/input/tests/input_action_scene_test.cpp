// End to end, on a scene written by the scene-authoring kit: the scripted device manager holds "a"
// while an action probe entity, spawned from the kit's resources and started with its scene,
// reads the actions of the map "M={R=repeat(kb,a);H=holddown(kb,a);D=downedge(kb,a);};" (H's time
// parameter 0.5) by handle in its frame update, once a frame, and logs what it read. The frames
// run as the application runs them: the game clock advances (the test world drives its counter,
// so every frame lands on an exact tick), the input step polls the devices against that clock,
// then the game loop's frame update registry runs. The log shows the
// windows of a key pressed at P = 2^20 ticks and held: D only at P; R at P and then whenever the
// repeat interval has passed since it last fired (P+314573, P+629146, ...); H from P+492832 on.
// The clock takes no step of 349 ticks or less, so P+492831 and P+492832 cannot both be frames of
// one run: two runs bracket that edge. Blocking the map through the probe's pin turns its three
// actions off while a binding of another map stays on; unblocking restamps the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

// ---- the probe ----------------------------------------------------------------------------------

// What the probe read in one frame: the frame's real time, the input clock's time, and one bit per
// action of m_aActions (bit i: action i was active).
struct SActionProbeFrame {
    int64_t m_nRealTime = 0;
    int64_t m_nInputTime = 0;
    uint32_t m_nActive = 0;
};

// An entity that reads actions by handle once a frame while it is started.
//   properties  m_aActions (TArray<ZString>): the actions it reads, in order;
//               m_sMap (ZString): the action map its pins block and unblock;
//   input pins  "BlockMap": sets the map's blocked flag; "UnblockMap": unblocks and restamps it.
class ZActionProbeEntity : public ZEntityImpl {
public:
    static constexpr uint32_t kBlockMapPin = Crc32Of("BlockMap");
    static constexpr uint32_t kUnblockMapPin = Crc32Of("UnblockMap");
    static constexpr int32_t kUpdatePriority = eFrameUpdatePriority_GameMode;

    explicit ZActionProbeEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZActionProbeEntity() override { Unregister(); }

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZActionProbeEntity>(), this); }
    void* QueryInterface(TypeID type) override {
        if (type == TypeOf<ZActionProbeEntity>()) return this;
        return ZEntityImpl::QueryInterface(type);
    }

    // Handles for the named actions (the names stay in m_aActions, which no longer changes), and
    // the frame update.
    void Start() override {
        m_aHandles.Clear();
        for (const ZString& name : m_aActions) m_aHandles.PushBack(SActionHandle(name.CStr()));
        if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
            m_pRegistry = loop->GetFrameUpdateRegistry();
            RegisterFrameUpdate(m_pRegistry, Update(), kUpdatePriority, eUpdateMode_WhilePlaying);
        }
    }
    void Stop() override { Unregister(); }

    void OnFrameUpdate(const SGameUpdateEvent& event) {
        SActionProbeFrame frame;
        frame.m_nRealTime = event.m_nRealTime;
        frame.m_nInputTime = GetInputFrameClock().m_tNow;
        ZInputActionManager* actions = GetInputActionManager();
        for (uint32_t i = 0; i < m_aHandles.Size() && actions != nullptr; ++i) {
            if (actions->IsActionActive(m_aHandles[i], -1)) frame.m_nActive |= 1u << i;
        }
        m_aLog.PushBack(frame);
    }

    void OnBlockMap() {
        if (ZActionMapTree* map = FindMap()) map->m_nFlags |= eActionFlag_Blocked;
    }
    void OnUnblockMap() {
        if (ZActionMapTree* map = FindMap()) ZInputActionManager::UnblockActionMap(map);
    }

    TArray<ZString> m_aActions;
    ZString m_sMap;

    TArray<SActionHandle> m_aHandles;
    TArray<SActionProbeFrame> m_aLog;

    static TypeID StaticTypeID() { return TypeOf<ZActionProbeEntity>(); }

private:
    FrameUpdateDelegate Update() { return FrameUpdateDelegate(this, &ZActionProbeEntity::OnFrameUpdate); }
    void Unregister() {
        if (m_pRegistry != nullptr) UnregisterFrameUpdate(m_pRegistry, Update(), kUpdatePriority, eUpdateMode_WhilePlaying);
        m_pRegistry = nullptr;
    }
    ZActionMapTree* FindMap() const {
        ZInputActionManager* actions = GetInputActionManager();
        return actions != nullptr && !m_sMap.IsEmpty() ? ZInputActionManager::FindActionNode(actions->GetRoot(), m_sMap.CStr())
                                                       : nullptr;
    }

    FrameUpdateRegistry* m_pRegistry = nullptr;
};

namespace {

constinit STypeNameBuffer s_ProbeName("ZActionProbeEntity");
ZClassTypeInfo s_ProbeType;

void RegisterActionProbeType() {
    RegisterEntityModuleTypes();
    static const bool s_bDescribed = [] {
        using P = ZActionProbeEntity;
        static const SEntityPropertyRecord s_aRecords[] = {
            EntityProperty<P, &P::m_aActions>(PROPERTY_ENTITY),
            EntityProperty<P, &P::m_sMap>(PROPERTY_ENTITY),
        };
        static STypeMember s_aMembers[] = {MakeEntityMember("m_aActions", s_aRecords[0]),
                                           MakeEntityMember("m_sMap", s_aRecords[1])};
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<P>()};
        static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
        static const STypeBase s_aInterfaces[] = {{TypeOf<P>(), 0}, {TypeOf<IEntity>(), 0}};
        static const STypeHandler s_aPins[] = {
            MakeInputPinRecord(P::kBlockMapPin, MakePinHandler(&P::OnBlockMap)),
            MakeInputPinRecord(P::kUnblockMapPin, MakePinHandler(&P::OnUnblockMap)),
        };
        DescribeEntityClass<P>(s_ProbeType, s_ProbeName, {s_aMembers, 2, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, s_aPins, 2});
        return true;
    }();
    (void)s_bDescribed;
    RegisterTypesOnce({&s_ProbeType});
}

// ---- the windows ----------------------------------------------------------------------------------

constexpr int64_t P = 1048576;
constexpr int64_t kFrameStep = 17476; // 1/60 s
constexpr const char* kFirstMap = "M={R=repeat(kb,a);H=holddown(kb,a);D=downedge(kb,a);};";
constexpr const char* kOtherMap = "N={K=hold(kb,a);};";

// The probe's actions, by bit.
enum : uint32_t { kR = 1u, kH = 2u, kD = 4u, kK = 8u };

// The first map's windows for "a" pressed at P and held, frame after frame, from the repeat's last
// firing time and the hold-down's stamp: D at the press only; R at the press and whenever more
// than the repeat interval passed since it last fired; H once the key has been down longer than
// the time parameter less the margin (or since a restamp that came after the press).
struct SWindowModel {
    int64_t m_nRepeatFired = 0;
    int64_t m_nHoldStamp = 0;

    uint32_t Expected(int64_t now) {
        if (now < P) return 0;
        uint32_t bits = kK;
        if (now == P) {
            bits |= kD | kR;
            m_nRepeatFired = now;
        } else if (now - m_nRepeatFired > kRepeatIntervalTicks) {
            bits |= kR;
            m_nRepeatFired = now;
        }
        const int64_t h = std::max(m_nHoldStamp, now + kHoldDownMarginTicks - SInputFrameClock::SecondsToTicks(0.5f));
        if (P < h) bits |= kH;
        return bits;
    }
    // The map was unblocked with the input clock at `now`: every node carries that stamp.
    void Restamp(int64_t now) {
        m_nRepeatFired = now;
        m_nHoldStamp = now;
    }
};

// The scene, the devices and the frames of one run.
class ZInputScene {
public:
    ZInputScene() {
        RegisterActionProbeType();
        m_pKeyboard = m_Input.Devices().AddKeyboard();
    }
    ~ZInputScene() {
        if (!m_Scene.IsEmpty()) {
            GetEntityBlueprintFactory(m_Scene)->SetEntityStarted(m_Scene, false, nullptr);
            m_World.Delete(m_Scene);
        }
        m_World.SetPlaying(false);
    }

    // Parses the maps, writes the scene (a root and the probe below it, reading R, H, D of the
    // first map and K of the other), spawns and starts it, and plays (the game clock from 0).
    void Build() {
        ASSERT_TRUE(m_Input.Parse(kFirstMap));
        ZActionMapTree* hold = ZInputActionManager::FindActionNode(m_Input.Actions().GetRoot(), "H");
        ASSERT_NE(hold, nullptr);
        hold->m_fTimeParam = 0.5f;
        ASSERT_TRUE(m_Input.Parse(kOtherMap));

        ZEntityAuthoring kit;
        const SAuthoredEntityType spatial = kit.AddNativeEntity("input/spatial"_zs, TypeOf<ZSpatialEntity>());
        const SAuthoredEntityType probe = kit.AddNativeEntity("input/actionprobe"_zs, TypeOf<ZActionProbeEntity>());
        ZTemplateAuthoring layout;
        const int32_t root = layout.AddSubEntity(spatial, "Scene"_zs);
        m_nProbe = layout.AddSubEntity(probe, "Probe"_zs, root);
        TArray<ZString> actions;
        for (const char* name : {"R", "H", "D", "K"}) actions.PushBack(ZString::FromCString(name));
        layout.SetValue(m_nProbe, "m_aActions", actions);
        layout.SetValue(m_nProbe, "m_sMap", "M"_zs);
        const SAuthoredEntityType scene = kit.AddScene("assembly:/scenes/inputprobe.entity"_zs, layout);
        ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();
        m_World.Install(kit);
        m_Scene = m_World.Spawn(scene.m_Type);
        ASSERT_FALSE(m_Scene.IsEmpty());
        GetEntityBlueprintFactory(m_Scene)->SetEntityStarted(m_Scene, true, nullptr); // the scene's start pass
        m_pProbe = Probe().QueryInterface<ZActionProbeEntity>();
        ASSERT_NE(m_pProbe, nullptr);
        ASSERT_EQ(m_pProbe->m_aActions.Size(), 4u);
        EXPECT_EQ(m_pProbe->m_sMap, "M"_zs);

        m_World.SetPlaying(true); // resets the clock
    }

    ZEntityRef Probe() const { return GetEntityBlueprintFactory(m_Scene)->GetSubEntity(m_Scene, m_nProbe); }
    ZActionProbeEntity& ProbeEntity() { return *m_pProbe; }
    ZScriptedKeyboard& Keyboard() { return *m_pKeyboard; }

    // One frame of the application at the real time: the clock advances to it, the input step
    // polls the devices against the clock, the game loop runs its frame updates.
    void Frame(int64_t realTime) {
        ASSERT_TRUE(m_World.AdvanceClockTo(realTime)) << realTime;
        const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
        SInputFrameClock input;
        input.m_tNow = clock->m_nRealTime;
        input.m_tPrevious = clock->m_nPreviousRealTime;
        input.m_tRealStep = clock->m_nRealTimeDelta;
        input.m_tGameStep = clock->m_nGameTimeDelta;
        input.m_bScaleEnabled = clock->m_bScalingEnabled;
        input.m_fScale = clock->m_fTimeMultiplier;
        input.m_fSecondScale = clock->m_fTimeScale;
        ApplicationInputStep(m_Input.Devices(), m_Input.State(), input);
        m_World.RunFrameUpdates();
    }

private:
    ZScopedInputEnvironment m_Input;
    ZAuthoringTestWorld m_World;
    ZScriptedKeyboard* m_pKeyboard = nullptr;
    ZEntityRef m_Scene;
    int32_t m_nProbe = -1;
    ZActionProbeEntity* m_pProbe = nullptr;
};

// Frame times: 1/60 s apart, plus the given ones, from the first step to `end`.
std::vector<int64_t> FrameTimes(int64_t end, std::initializer_list<int64_t> extra) {
    std::set<int64_t> times(extra.begin(), extra.end());
    for (int64_t t = kFrameStep; t <= end; t += kFrameStep) times.insert(t);
    for (int64_t t = P + kFrameStep; t <= end; t += kFrameStep) times.insert(t);
    // No two frames closer than the clock's shortest step: the regular frame gives way.
    std::vector<int64_t> out;
    for (int64_t t : times) {
        if (!out.empty() && t - out.back() <= ZGameTimeManager::kMinimumStepTicks) {
            if (std::find(extra.begin(), extra.end(), t) == extra.end()) continue;
            out.back() = t;
            continue;
        }
        out.push_back(t);
    }
    return out;
}

std::string Bits(uint32_t bits) {
    std::string text;
    for (const auto& [bit, name] : {std::pair{kR, "R"}, {kH, "H"}, {kD, "D"}, {kK, "K"}}) {
        if ((bits & bit) != 0) text += name;
    }
    return text.empty() ? "-" : text;
}

} // namespace

TEST(InputActionScene, AKitAuthoredProbeReadsTheHeldKeysWindowsEachFrameAndBlockingTheMapTurnsThemOff) {
    // The windows of the "Must hold" rows: offset from P, then R, H, D.
    struct SRow {
        int64_t m_nOffset;
        bool m_bR, m_bH, m_bD;
    };
    const SRow rows[] = {
        {0, true, false, true},       {100000, false, false, false}, {314573, true, false, false},
        {492831, false, false, false}, {492832, false, true, false},  {500000, false, true, false},
        {629146, true, true, false},
    };
    // Two runs: the hold-down's edge at P+492831 (false) in the first, at P+492832 (true) in the
    // second; every other row in both.
    const int64_t edges[] = {492831, 492832};
    for (const int64_t edge : edges) {
        SCOPED_TRACE(edge);
        ZInputScene scene;
        ASSERT_NO_FATAL_FAILURE(scene.Build());
        ZActionProbeEntity& probe = scene.ProbeEntity();

        // Before the press, then "a" goes down for the frame at P and stays down.
        const int64_t end = P + 700000;
        const std::vector<int64_t> times = FrameTimes(end, {P, P + 100000, P + 314573, P + edge, P + 500000, P + 629146});
        SWindowModel model;
        for (const int64_t t : times) {
            if (t == P) {
                ASSERT_TRUE(scene.Keyboard().PressKey("a"));
            }
            ASSERT_NO_FATAL_FAILURE(scene.Frame(t));
        }
        // One log entry a frame, at the frame's time, read after that frame's input step.
        ASSERT_EQ(probe.m_aLog.Size(), times.size());
        for (uint32_t i = 0; i < times.size(); ++i) {
            const SActionProbeFrame& frame = probe.m_aLog[i];
            ASSERT_EQ(frame.m_nRealTime, times[i]);
            ASSERT_EQ(frame.m_nInputTime, times[i]);
            const uint32_t expected = model.Expected(times[i]);
            EXPECT_EQ(Bits(frame.m_nActive), Bits(expected)) << "at P" << (times[i] >= P ? "+" : "") << times[i] - P;
        }
        // The rows themselves.
        for (const SRow& row : rows) {
            if (row.m_nOffset == 492831 + 492832 - edge) continue; // the other run's edge
            const auto at = std::find(times.begin(), times.end(), P + row.m_nOffset);
            ASSERT_NE(at, times.end()) << row.m_nOffset;
            const uint32_t bits = probe.m_aLog[uint32_t(at - times.begin())].m_nActive;
            EXPECT_EQ((bits & kR) != 0, row.m_bR) << "R at P+" << row.m_nOffset;
            EXPECT_EQ((bits & kH) != 0, row.m_bH) << "H at P+" << row.m_nOffset;
            EXPECT_EQ((bits & kD) != 0, row.m_bD) << "D at P+" << row.m_nOffset;
        }
        if (edge == 492831) continue;

        // Blocked through the probe's pin, the first map's actions read off, past two more repeat
        // intervals; the other map's binding of the same key stays on.
        ASSERT_TRUE(scene.Probe().SignalInputPin(ZActionProbeEntity::kBlockMapPin, nullptr));
        uint32_t first = probe.m_aLog.Size();
        int64_t t = times.back();
        for (int32_t i = 0; i < 45; ++i) ASSERT_NO_FATAL_FAILURE(scene.Frame(t += kFrameStep));
        ASSERT_EQ(probe.m_aLog.Size(), first + 45);
        for (uint32_t i = first; i < probe.m_aLog.Size(); ++i) {
            EXPECT_EQ(Bits(probe.m_aLog[i].m_nActive), Bits(kK)) << "blocked, at P+" << probe.m_aLog[i].m_nRealTime - P;
        }

        // Unblocked, the map is stamped with the current input time: H holds at once (the key has
        // been down since before the stamp), D stays off, R fires once an interval has passed.
        ASSERT_TRUE(scene.Probe().SignalInputPin(ZActionProbeEntity::kUnblockMapPin, nullptr));
        model.Restamp(t);
        first = probe.m_aLog.Size();
        for (int32_t i = 0; i < 45; ++i) ASSERT_NO_FATAL_FAILURE(scene.Frame(t += kFrameStep));
        uint32_t repeats = 0;
        for (uint32_t i = first; i < probe.m_aLog.Size(); ++i) {
            const SActionProbeFrame& frame = probe.m_aLog[i];
            EXPECT_EQ(Bits(frame.m_nActive), Bits(model.Expected(frame.m_nRealTime))) << "unblocked, at P+" << frame.m_nRealTime - P;
            repeats += (frame.m_nActive & kR) != 0 ? 1 : 0;
        }
        EXPECT_EQ(repeats, 2u); // 45 frames of 1/60 s: two repeat intervals after the stamp
    }
}
