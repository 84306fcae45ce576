#pragma once
// Subtitle markup and the parsed line list.
//
// Markup (already deciphered) is text with markers, each beginning with "//":
//   "//[" speaker "]\\"        the trimmed text inside is the speaker of the lines that follow;
//   "//(" t ")\\"              the start time t (seconds), end time 0;
//   "//(" t0 "," t1 ")\\"      start and end times;
//   "//" and any other character: no marker, the slashes stay in the text.
// The text between markers, trimmed, becomes one line when it is not empty, with the speaker and
// times in force (at the start: no speaker, times 0). A marker without its closing sequence ends the
// markup; the lines before it stay. Times are read as "%f" reads them, always with the point as the
// decimal separator whatever the process's locale; a time that does not read keeps the previous value.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

struct SSubtitleLine {
    int32_t m_nIndex = -1; // position in its list
    ZString m_sSpeaker;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f; // 0 or less: until the next line starts
    ZString m_sText;
};

struct SSubtitleLines {
    TArray<SSubtitleLine> m_aLines;
    float m_fTime = -1.0f;    // kept and copied with the list; RemainingLines reads it
    int32_t m_nLastIndex = -1; // the highest index LineAt returned so far

    // The first line that t falls in: t at or after its start and before its end, or, for a line
    // without end, before the next line's start (the last line: ever after); -1 when none.
    int32_t IndexAt(float t) const;
    // The line of IndexAt(t); the empty line (index -1) when there is none or it lies before a line
    // returned earlier: a list never goes back once a later line was returned.
    SSubtitleLine LineAt(float t);
    // -1 while the list's time is below 0; 0 when no line is at that time; else the lines from that
    // one to the end.
    int32_t RemainingLines() const;
    uint32_t Count() const { return m_aLines.Size(); }
};

SSubtitleLines ParseSubtitleMarkup(const ZString& markup);

// "hh:mm:ss" (hours not limited to 24), with ":mmm" milliseconds appended when asked.
ZString FormatDuration(double seconds, bool withMilliseconds);
