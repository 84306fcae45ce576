#pragma once
// ZGridFieldGenerator<TJob, TInput>: a field generator (a node query term's source of a field)
// that runs one grid field job for its request: the first Update submits the job, IsReady tells
// whether it has finished, GetResult hands out its output field. Reset takes a new request and
// drops the job of the old one (the scheduler removes it at its next update); the next Update
// starts a job for the new request. Main thread.
#include "game/ai/ZGridNodeQuery.h"

template <typename TJob, typename TInput>
class ZGridFieldGenerator final : public IGridFieldGenerator {
public:
    explicit ZGridFieldGenerator(const TInput& input) : m_Input(input) {}

    void Reset(const TInput& input) {
        m_Input = input;
        m_Job.Reset();
    }

    void Update() override {
        if (m_Job.IsEmpty()) m_Job = SubmitGridJob<TJob>(m_Input);
    }
    bool IsReady() override { return m_Job.IsFinished(); }
    void GetResult(ZGridFloatFieldRef& out) override {
        if (m_Job.IsFinished()) out = *static_cast<const ZGridFloatFieldRef*>(m_Job.GetResult());
    }

    const ZGridJobHandle& GetJob() const { return m_Job; }

    TInput m_Input;

private:
    ZGridJobHandle m_Job;
};
