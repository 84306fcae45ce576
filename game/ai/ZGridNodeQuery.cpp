#include "game/ai/ZGridNodeQuery.h"

#include <new>

#include "platform/os/DebugOutput.h"

bool ZGridNodeUtilityNormalisedValue::IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const {
    const float v = field.GetValue(node);
    return m_fMin <= v && v <= m_fMax;
}

float ZGridNodeUtilityNormalisedValue::GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const {
    const float v = field.GetValue(node);
    if (m_bNormalise) return (v - m_fMin) / (m_fMax - m_fMin);
    if (m_bInvert) return 1.0f - (v - m_fMin) / (m_fMax - m_fMin);
    return v;
}

bool ZGridNodeUtilityNonZero::IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const {
    return (field.GetValue(node) > 0.0f) == m_bPositive;
}

float ZGridNodeUtilityNonZero::GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const {
    return (field.GetValue(node) > 0.0f) == m_bPositive ? 1.0f : -1.0f;
}

bool ZGridNodeUtilityIdealRange::IsNodeValid(const ZGridFloatField& field, const ZGridNodeRef& node) const {
    const float v = field.GetValue(node);
    return m_fOuterMin <= v && v <= m_fOuterMax;
}

float ZGridNodeUtilityIdealRange::GetNodeUtility(const ZGridFloatField& field, const ZGridNodeRef& node) const {
    const float v = field.GetValue(node);
    const float sign = m_bInvert ? -1.0f : 1.0f;
    if (m_fIdealMin <= v && v <= m_fIdealMax) return sign;
    if (v > m_fIdealMax) return sign * (1.0f - (v - m_fIdealMax) / (m_fOuterMax - m_fIdealMax));
    return sign * (v - m_fOuterMin) / (m_fIdealMin - m_fOuterMin);
}

SGridNodeQueryTerm* SGridNodeQueryTerm::Create(IGridFieldGenerator* generator, IGridNodeUtility* utility, float weight) {
    SGridNodeQueryTerm* term = NewObject<SGridNodeQueryTerm>();
    term->m_pGenerator = generator;
    term->m_pUtility = utility;
    term->m_fWeight = weight;
    return term;
}

void SGridNodeQueryTerm::Destroy(SGridNodeQueryTerm* term) {
    if (term == nullptr) return;
    DeleteObject(term->m_pGenerator);
    DeleteObject(term->m_pUtility);
    term->m_pGenerator = nullptr;
    term->m_pUtility = nullptr;
    DeleteObject(term); // releases the field
}

bool SGridNodeQueryTerm::Update() {
    if (m_pGenerator == nullptr) return true;
    m_pGenerator->Update();
    if (!m_pGenerator->IsReady()) return false;
    m_pGenerator->GetResult(m_pField);
    return true;
}

ZGridNodeQuery::ZGridNodeQuery(const ZGridNodeRef& start, float searchRadius, SGridNodeQueryTerm* primary)
    : m_pPrimaryTerm(primary), m_Start(start), m_fSearchRadius(searchRadius) {}

ZGridNodeQuery::~ZGridNodeQuery() {
    if (m_pPrimaryTerm != nullptr && !m_aTerms.Contains(m_pPrimaryTerm)) SGridNodeQueryTerm::Destroy(m_pPrimaryTerm);
    for (SGridNodeQueryTerm* term : m_aTerms) SGridNodeQueryTerm::Destroy(term);
    m_aTerms.Clear();
}

void ZGridNodeQuery::DropJob() {
    // Empty the member before the job may go: the job's destruction releases this query, which
    // must find no job here any more.
    ZGridJobHandle job(m_Job);
    m_Job.Reset();
    job.Reset();
}

void ZGridNodeQuery::Release() {
    // While the job is alive it holds exactly one reference: when this release leaves only that
    // one, nobody waits for the result any more.
    if (!m_Job.IsEmpty() && GetRefCount() == 2) DropJob();
    ZSharedPointerTarget::Release();
}

void ZGridNodeQuery::Update() {
    if (m_bFinished) return;
    if (!m_bPrimaryReady) {
        if (m_pPrimaryTerm == nullptr) {
            m_bFinished = true;
        } else {
            m_bPrimaryReady = m_pPrimaryTerm->Update();
        }
    }
    if (!m_bAllTermsReady && !m_bFinished) {
        if (m_aTerms.IsEmpty()) {
            platform::DebugOutput("ZGridNodeQuery: a query without terms cannot choose a waypoint; it finishes without one\n");
            m_bFinished = true;
            return;
        }
        if (m_nNextTerm < m_aTerms.Size() && m_aTerms[m_nNextTerm]->Update()) ++m_nNextTerm;
        if (m_nNextTerm >= m_aTerms.Size()) m_bAllTermsReady = true;
    }
    if (!m_bAllTermsReady || m_bFinished) return;
    if (m_Job.IsEmpty()) {
        SGridBestWeightedNodeRequest request;
        request.m_Start = m_Start;
        request.m_pPrimaryField = m_pPrimaryTerm->m_pField;
        request.m_pQuery.Assign(this);
        request.m_fSearchRadius = m_fSearchRadius;
        m_Job = StartGridBestWeightedNodeJob(request);
    } else if (m_Job.IsFinished()) {
        m_bFinished = true;
        m_Result = *static_cast<const ZGridNodeRef*>(m_Job.GetResult());
        DropJob();
    }
}
