#pragma once

// What the SANE helper process writes to its standard output: records of one type byte, a payload length
// (4 bytes, most significant first) and the payload. A call ends with exactly one final record.
namespace halvex::host::sane_helper {

// The helper's executable, beside the program.
inline constexpr char kExecutable[] = "halvex-sane";

enum Record : char {
    kProgress = 'p',  // the scan moved on (opened, started, read bytes, a frame ended); no payload
    kDevice = 'd',    // a device of the list: its id, a zero byte, its name
    kListEnd = 'l',   // final: the list is complete
    kPage = 'j',      // final: the page as one JPEG file
    kNoPage = 'c',    // final: the scan was cancelled at the device, no page
    kFailure = 'e',   // final: one of the failure codes below
};

inline constexpr char kUnavailable[] = "unavailable";
inline constexpr char kNotOpened[] = "not_opened";
inline constexpr char kNoMemory[] = "no_memory";
inline constexpr char kUnsupported[] = "unsupported";
inline constexpr char kFailed[] = "failed";

inline constexpr int kHeaderSize = 5;

}  // namespace halvex::host::sane_helper
