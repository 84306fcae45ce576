#pragma once
// IPathModifier: post-processing of a found path. The pathfinder sets the input path, calls
// Modify and, when HasResult, takes GetResult instead of the path it found.
class ZPFPath;

class IPathModifier {
public:
    // Takes a reference to the path, releasing the previous input.
    virtual void SetInputPath(ZPFPath* path) = 0;
    // Clears the result flag and the work records, releases the input and output paths.
    virtual void Reset() = 0;
    // Computes the output path; whether there is one.
    virtual bool Modify() = 0;
    virtual bool HasResult() = 0;
    // The output path (the caller adds its own reference).
    virtual ZPFPath* GetResult() = 0;

protected:
    ~IPathModifier() = default;
};
