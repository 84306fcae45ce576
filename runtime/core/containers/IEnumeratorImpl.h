#pragma once
// IEnumeratorImpl: the enumeration interface shared by all containers. An enumeration is a
// current position, an end position and an implementation that steps from one position to the
// next. The containers' implementations are static objects, one per instantiation; Release is
// called once when an enumeration is finished with its implementation.
class IEnumeratorImpl {
public:
    // The position after the given one.
    virtual void* Next(void* position) = 0;
    // Called when an enumeration is finished with this implementation object.
    virtual void Release() = 0;
    virtual ~IEnumeratorImpl() = default;
};

// Enumerates nothing. One shared static instance exists; Release deletes any other instance
// (made with NewObject) and leaves the shared one alone.
class EmptyEnumeratorImpl final : public IEnumeratorImpl {
public:
    void* Next(void*) override { return nullptr; }
    void Release() override;

    static EmptyEnumeratorImpl* GetShared();
};
