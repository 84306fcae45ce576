// Node utilities, node queries and the best-weighted-node job they submit.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/ZGridFieldGenerator.h"
#include "game/ai/ZGridDistanceFieldJobs.h"
#include "game/ai/ZGridNodePickingJobs.h"
#include "game/ai/ZGridNodeQuery.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;

namespace {

class NodeQueries : public gridjobtest::GridJobTest {
protected:
    void SetUp() override { Activate(HandGrid(0, 0, 1, 32, 0, Chain(10))); }

    // A field of the values given (the rest 0).
    // A bare field of one value for the utilities.
    static ZGridFloatField One(float value) {
        ZGridFloatField field(0.0f);
        field.m_field.Resize(1);
        field.m_field[0] = value;
        return field;
    }
    ZGridNodeRef Zero() const { return Node(0); }
};

// A generator that is ready after a number of updates, with a field of its own.
class ZTestGenerator final : public IGridFieldGenerator {
public:
    ZTestGenerator(ZGridFloatFieldRef field, int32_t updatesNeeded, int32_t* destroyed)
        : m_pField(std::move(field)), m_nNeeded(updatesNeeded), m_pDestroyed(destroyed) {}
    ~ZTestGenerator() override {
        if (m_pDestroyed != nullptr) ++*m_pDestroyed;
    }
    void Update() override { ++m_nUpdates; }
    bool IsReady() override { return m_nUpdates >= m_nNeeded; }
    void GetResult(ZGridFloatFieldRef& out) override { out = m_pField; }

    ZGridFloatFieldRef m_pField;
    int32_t m_nNeeded;
    int32_t m_nUpdates = 0;
    int32_t* m_pDestroyed;
};

} // namespace

TEST_F(NodeQueries, TheIdealRangeUtilityScoresAndInvertNegates) {
    // Ideal 13 to 20, outer 1 to 25.
    const ZGridNodeUtilityIdealRange ideal(13, 20, 1, 25, false);
    const ZGridNodeUtilityIdealRange inverted(13, 20, 1, 25, true);
    const struct {
        float value;
        float score;
    } cases[] = {{16, 1.0f}, {22.5f, 0.5f}, {7, 0.5f}, {24, 0.2f}, {3, 0.1666667f}, {25, 0.0f}, {13, 1.0f}, {1, 0.0f}};
    for (const auto& c : cases) {
        const ZGridFloatField field = One(c.value);
        EXPECT_TRUE(ideal.IsNodeValid(field, Zero())) << c.value;
        EXPECT_NEAR(ideal.GetNodeUtility(field, Zero()), c.score, 1e-6f) << c.value;
        EXPECT_NEAR(inverted.GetNodeUtility(field, Zero()), -c.score, 1e-6f) << c.value;
    }
    EXPECT_FALSE(ideal.IsNodeValid(One(0.0f), Zero()));
    EXPECT_FALSE(ideal.IsNodeValid(One(25.01f), Zero()));
    // An empty reference reads the initial value.
    ZGridFloatField initial(16.0f);
    EXPECT_FLOAT_EQ(ideal.GetNodeUtility(initial, ZGridNodeRef()), 1.0f);
}

TEST_F(NodeQueries, TheNormalisedAndNonZeroUtilities) {
    const ZGridNodeUtilityNormalisedValue normalised(2, 6, true, true);
    const ZGridNodeUtilityNormalisedValue inverted(2, 6, false, true);
    const ZGridNodeUtilityNormalisedValue plain(2, 6, false, false);
    EXPECT_TRUE(normalised.IsNodeValid(One(2), Zero()));
    EXPECT_TRUE(normalised.IsNodeValid(One(6), Zero()));
    EXPECT_FALSE(normalised.IsNodeValid(One(6.5f), Zero()));
    EXPECT_FLOAT_EQ(normalised.GetNodeUtility(One(3), Zero()), 0.25f); // normalise wins over invert
    EXPECT_FLOAT_EQ(inverted.GetNodeUtility(One(3), Zero()), 0.75f);
    EXPECT_FLOAT_EQ(plain.GetNodeUtility(One(3), Zero()), 3.0f);
    const ZGridNodeUtilityNonZero positive(true), notPositive(false);
    for (const float v : {0.0f, -1.0f, std::nanf("")}) {
        EXPECT_FALSE(positive.IsNodeValid(One(v), Zero())) << v;
        EXPECT_TRUE(notPositive.IsNodeValid(One(v), Zero())) << v;
        EXPECT_EQ(notPositive.GetNodeUtility(One(v), Zero()), 1.0f) << v;
        EXPECT_EQ(positive.GetNodeUtility(One(v), Zero()), -1.0f) << v;
    }
    EXPECT_TRUE(positive.IsNodeValid(One(0.5f), Zero()));
}

TEST_F(NodeQueries, AQueryBringsItsTermsUpOneAtATimeThenPicksTheBestWeightedWaypoint) {
    // Term A: a field rising along the chain, valid from 2 to 8; term B: non-zero away from 6.
    int32_t destroyed = 0;
    const ZGridFloatFieldRef rising = Field({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const ZGridFloatFieldRef marks = Field({1, 1, 1, 1, 1, 1, 0, 1, 1, 1});
    SGridNodeQueryTerm* a = SGridNodeQueryTerm::Create(NewObject<ZTestGenerator>(rising, 1, &destroyed),
                                                       NewObject<ZGridNodeUtilityNormalisedValue>(2.0f, 8.0f, true, false), 2.0f);
    SGridNodeQueryTerm* b = SGridNodeQueryTerm::Create(NewObject<ZTestGenerator>(marks, 2, &destroyed),
                                                       NewObject<ZGridNodeUtilityNonZero>(true), 1.0f);
    SGridNodeQueryTerm* c = SGridNodeQueryTerm::Create(nullptr, nullptr, 1.0f); // ready at once, scores nothing
    ZGridNodeQueryRef query(NewObject<ZGridNodeQuery>(Node(0), 100.0f, a));
    query->AddTerm(a);
    query->AddTerm(b);
    query->AddTerm(a); // listed already: not twice
    query->AddTerm(c);
    ASSERT_EQ(query->m_aTerms.Size(), 3u);
    // Three terms: at least three updates before the job goes.
    int32_t updates = 0;
    while (query->m_Job.IsEmpty() && !query->IsFinished() && updates < 10) {
        query->Update();
        ++updates;
    }
    EXPECT_GE(updates, 3);
    ASSERT_FALSE(query->m_Job.IsEmpty());
    EXPECT_EQ(query->GetRefCount(), 2); // the owner's and the job's
    for (int32_t i = 0; i < 1000 && !query->IsFinished(); ++i) {
        manager.GetScheduler()->Update();
        manager.GetScheduler()->Stop();
        query->Update();
    }
    ASSERT_TRUE(query->IsFinished());
    // Waypoint 8 scores 2 x 1 + 1; 6 is invalid for B, 9 for A.
    EXPECT_EQ(query->GetResultNode().m_nIndex, 8);
    query.Reset();
    manager.SetActiveGrid(nullptr); // the scheduler lets go of the job, the job of the query
    EXPECT_EQ(destroyed, 2);
}

TEST_F(NodeQueries, AQueryWithoutTermsOrPrimaryTermFinishesWithoutAResult) {
    ZGridNodeQueryRef noTerms(NewObject<ZGridNodeQuery>(Node(0), 10.0f, SGridNodeQueryTerm::Create(nullptr, nullptr, 1.0f)));
    noTerms->Update();
    EXPECT_TRUE(noTerms->IsFinished());
    EXPECT_TRUE(noTerms->GetResultNode().IsEmpty());
    EXPECT_TRUE(noTerms->m_Job.IsEmpty());
    ZGridNodeQueryRef noPrimary(NewObject<ZGridNodeQuery>(Node(0), 10.0f, nullptr));
    noPrimary->AddTerm(SGridNodeQueryTerm::Create(nullptr, NewObject<ZGridNodeUtilityNonZero>(true), 1.0f));
    noPrimary->Update();
    EXPECT_TRUE(noPrimary->IsFinished());
    EXPECT_TRUE(noPrimary->m_Job.IsEmpty());
}

TEST_F(NodeQueries, AnAbandonedQueryIsFreedWithItsJob) {
    int32_t destroyed = 0;
    SGridNodeQueryTerm* term = SGridNodeQueryTerm::Create(NewObject<ZTestGenerator>(Field({1, 1, 1}), 0, &destroyed),
                                                          NewObject<ZGridNodeUtilityNonZero>(true), 1.0f);
    ZGridNodeQueryRef query(NewObject<ZGridNodeQuery>(Node(0), 100.0f, term));
    query->AddTerm(term);
    query->Update();
    ASSERT_FALSE(query->m_Job.IsEmpty());
    ZGridJob* job = query->m_Job.GetJob();
    EXPECT_EQ(job->GetRefCount(), 2); // the query's handle and the scheduler's slot
    query.Reset(); // the owner lets go before the job ran
    EXPECT_EQ(job->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    manager.GetScheduler()->Update(); // the pass of the job that was pending
    manager.GetScheduler()->Stop();
    manager.GetScheduler()->Update(); // drops the job nobody waits for
    EXPECT_EQ(static_cast<ZGridJobSchedulerImplMultithreaded*>(manager.GetScheduler()->GetImpl())->GetRunningCount(), 0u);
    // The slot lets go of the job when it is used again.
    const ZGridJobHandle next = StartGridDistanceFieldJob(SCalculateGridDistanceFieldInput{});
    EXPECT_EQ(destroyed, 1);
}

TEST_F(NodeQueries, TheBestWeightedNodeWithoutUtilitiesIsTheStartAndBlockedWaypointsAreSkipped) {
    ZGridNodeQueryRef query(NewObject<ZGridNodeQuery>(Node(3), 100.0f, SGridNodeQueryTerm::Create(nullptr, nullptr, 1.0f)));
    query->AddTerm(query->m_pPrimaryTerm);
    query->m_pPrimaryTerm->m_pField = Field({});
    query->m_bAllTermsReady = true;
    SGridBestWeightedNodeRequest request;
    request.m_Start = Node(3);
    request.m_pPrimaryField = query->m_pPrimaryTerm->m_pField;
    request.m_pQuery = query;
    request.m_fSearchRadius = 100.0f;
    ZGridCalculateBestWeightedNode job(request);
    ExecuteToEnd(job);
    EXPECT_EQ(job.m_Result.m_nIndex, 3);
    EXPECT_TRUE(job.m_bFound);
    // A utility that prefers high values, with waypoint 5 blocked: the search stops there.
    query->m_pPrimaryTerm->m_pUtility = NewObject<ZGridNodeUtilityNormalisedValue>(0.0f, 100.0f, false, false);
    query->m_pPrimaryTerm->m_pField = Field({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    request.m_pPrimaryField = query->m_pPrimaryTerm->m_pField;
    ZGridByteFieldRef validity;
    MakeGridField(validity, uint8_t(0));
    validity->Set(5, 1);
    manager.SetValidityField(validity.Get());
    ZGridCalculateBestWeightedNode blocked(request);
    ExecuteToEnd(blocked);
    EXPECT_EQ(blocked.m_Result.m_nIndex, 4);
    manager.SetValidityField(nullptr);
    // Terms not ready: no search.
    query->m_bAllTermsReady = false;
    ZGridCalculateBestWeightedNode notReady(request);
    EXPECT_EQ(ExecuteToEnd(notReady), 1);
    EXPECT_FALSE(notReady.m_bFound);
}

TEST_F(NodeQueries, AFieldGeneratorRunsItsJobAndStartsAgainAfterAReset) {
    SCalculateGridDistanceFieldInput input;
    input.m_Start = Node(0);
    ZGridFieldGenerator<ZGridCalculateDistanceFieldJob, SCalculateGridDistanceFieldInput> generator(input);
    EXPECT_FALSE(generator.IsReady());
    generator.Update();
    ASSERT_TRUE(RunToEnd(generator.GetJob()));
    ZGridFloatFieldRef field;
    generator.GetResult(field);
    ASSERT_TRUE(field);
    EXPECT_FLOAT_EQ(field->m_field[9], 9.0f);
    input.m_Start = Node(9);
    generator.Reset(input);
    EXPECT_FALSE(generator.IsReady());
    generator.Update();
    ASSERT_TRUE(RunToEnd(generator.GetJob()));
    generator.GetResult(field);
    EXPECT_FLOAT_EQ(field->m_field[0], 9.0f);
}
