#pragma once
// Node queries: the best waypoint near a start waypoint by several grid fields at once. Each term
// of a query owns a field generator, which produces its field in the background, and a node
// utility, which turns the field's value at a waypoint into a validity test and a score. The owner
// updates the query every frame (main thread): the terms are brought up one per update, in list
// order; once all are ready the query submits one best-weighted-node job (ZGridNodePickingJobs.h),
// which keeps the query alive through a counted reference, and takes the chosen waypoint from it
// when it has finished.
//
// A query without any listed term cannot choose: it finishes on its first update with no result
// and says so on the debug output (the term list must never be read past its end).
//
// The query holds its job and the job holds the query. The cycle is broken on the main thread:
// the query lets go of its job when it takes the result, and when the owner lets go of the query
// while the job still runs (only the job's reference would be left), the query lets go of the job
// first: the scheduler then drops the job at its next update, and the job's destruction releases
// the query.
#include <cstdint>

#include "game/ai/GridJobSupport.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/reasoninggrid/ZGridJob.h"

// Turns a field's value at a waypoint (its entry, or the initial value for an empty reference)
// into a validity test and a score.
class IGridNodeUtility {
public:
    virtual ~IGridNodeUtility() = default;
    virtual bool IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const = 0;
    virtual float GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const = 0;
};

// Valid within [minimum, maximum]; the score is the value normalised to the range (normalise), its
// reverse (invert alone), or the value itself.
class ZGridNodeUtilityNormalisedValue final : public IGridNodeUtility {
public:
    ZGridNodeUtilityNormalisedValue(float minimum, float maximum, bool normalise, bool invert)
        : m_fMin(minimum), m_fMax(maximum), m_bNormalise(normalise), m_bInvert(invert) {}
    bool IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const override;
    float GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const override;

    float m_fMin, m_fMax;
    bool m_bNormalise, m_bInvert;
};

// Valid when (value > 0) equals positive (a NaN counts as not above 0); scores +1 then, else -1.
class ZGridNodeUtilityNonZero final : public IGridNodeUtility {
public:
    explicit ZGridNodeUtilityNonZero(bool positive) : m_bPositive(positive) {}
    bool IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const override;
    float GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const override;

    bool m_bPositive;
};

// Valid within the outer range; scores 1 in the ideal range, falling linearly to 0 at the outer
// bounds (negated with invert).
class ZGridNodeUtilityIdealRange final : public IGridNodeUtility {
public:
    ZGridNodeUtilityIdealRange(float idealMin, float idealMax, float outerMin, float outerMax, bool invert)
        : m_fIdealMin(idealMin), m_fIdealMax(idealMax), m_fOuterMin(outerMin), m_fOuterMax(outerMax), m_bInvert(invert) {}
    bool IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const override;
    float GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const override;

    float m_fIdealMin, m_fIdealMax, m_fOuterMin, m_fOuterMax;
    bool m_bInvert;
};

// Produces a field in the background (usually by starting a grid job and polling it).
class IGridFieldGenerator {
public:
    virtual ~IGridFieldGenerator() = default;
    // Advances: starts or polls its job.
    virtual void Update() = 0;
    virtual bool IsReady() = 0;
    // Writes the latest field (counted) into out.
    virtual void GetResult(ZGridFloatFieldRef& out) = 0;
};

struct SGridNodeQueryTerm {
    ZGridFloatFieldRef m_pField;               // the generator's latest result (null until ready)
    IGridFieldGenerator* m_pGenerator = nullptr; // owned; without one the term is ready at once
    IGridNodeUtility* m_pUtility = nullptr;     // owned
    float m_fWeight = 1.0f;

    // A term from the memory manager owning the generator and the utility (either may be null).
    static SGridNodeQueryTerm* Create(IGridFieldGenerator* generator, IGridNodeUtility* utility, float weight);
    // Deletes the generator and the utility and frees the term.
    static void Destroy(SGridNodeQueryTerm* term);

    // Advances the generator; true (with the field taken) once it is ready.
    bool Update();
};

class ZGridNodeQuery final : public ZSharedPointerTarget {
public:
    // The primary term's field is the one the job searches; it is owned by the query (destroyed
    // with it unless it is also listed, when the list owns it).
    ZGridNodeQuery(const ZGridNodeRef& start, float searchRadius, SGridNodeQueryTerm* primary);
    ~ZGridNodeQuery() override;
    ZGridNodeQuery(const ZGridNodeQuery&) = delete;
    ZGridNodeQuery& operator=(const ZGridNodeQuery&) = delete;

    // Appends the term unless it is listed already (the query then owns it).
    void AddTerm(SGridNodeQueryTerm* term);
    // Main thread. See the cycle above.
    void Release() override;
    // One step of the update cycle; called every frame until finished.
    void Update();

    bool IsFinished() const { return m_bFinished; }
    const ZGridNodeRef& GetResultNode() const { return m_Result; }

    // ---- members, in this order ----
    TArray<SGridNodeQueryTerm*> m_aTerms;
    SGridNodeQueryTerm* m_pPrimaryTerm;
    ZGridJobHandle m_Job;
    ZGridNodeRef m_Result;
    ZGridNodeRef m_Start;
    float m_fSearchRadius;
    uint32_t m_nNextTerm = 0;
    bool m_bFinished = false;
    bool m_bAllTermsReady = false;
    bool m_bPrimaryReady = false;

private:
    void DropJob();
};

using ZGridNodeQueryRef = TRefCountPtr<ZGridNodeQuery>;

// The request of the best-weighted-node job (the job's scoring is in ZGridNodePickingJobs.h).
struct SGridBestWeightedNodeRequest {
    ZGridNodeRef m_Start;
    ZGridFloatFieldRef m_pPrimaryField;
    ZGridNodeQueryRef m_pQuery;
    float m_fSearchRadius = 0.0f;
};

// Submits a ZGridCalculateBestWeightedNode; an empty handle without an active grid.
ZGridJobHandle StartGridBestWeightedNodeJob(const SGridBestWeightedNodeRequest& request);
