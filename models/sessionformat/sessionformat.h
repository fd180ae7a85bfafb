#pragma once

#include "candidate.h"

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// Session files: the candidate models as JSON, with a format version, every
// number exactly as typed, the labels, notes and where each row came from. The
// one reader and writer of the format, for the desktop, tarnex-cli and the page.

// Far beyond any real session (a thousand models take some 200 kB); the writer
// honours it too, so that every session Tarnex writes reads back.
inline constexpr std::size_t largestSession = 256u * 1024 * 1024;

struct SessionRead
{
    std::vector<Candidate> candidates;
    std::string problem; // empty when the session was read whole; begins with the name
};

// Never throws: a text that is damaged, of a newer version or no session at all
// gives a problem that begins with the name given, and no models. The models
// are taken one at a time as they are parsed, so a large session is never held
// whole as a document.
SessionRead readSessionText(std::string_view bytes, const std::string& name);
SessionRead readSessionStream(std::istream& in, const std::string& name);

// Why a session of this many bytes is not read ("is too large to be a Tarnex
// session (300.0 MB)."), or nothing when it is small enough.
std::string sessionTooLarge(std::size_t bytes);
// Why a session of this many bytes is not written, or nothing.
std::string sessionTooLargeToWrite(std::size_t bytes);

// The session file's text for these models, ending in a line end.
std::string sessionText(const std::vector<Candidate>& candidates);

// The models of `shown` that `kept` does not hold, in their order: what a
// window showed but did not keep, as a session stores a model (so that a
// model read back from storage is the same model).
std::vector<Candidate> candidatesNotIn(const std::vector<Candidate>& shown,
                                       const std::vector<Candidate>& kept);
