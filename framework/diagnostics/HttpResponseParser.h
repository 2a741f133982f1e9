#pragma once
// Reads an HTTP response as it arrives: the status line decides success, the headers
// how the body is delimited (chunked, a Content-Length, or the end of the
// connection), and the body is kept. Sizes are checked before anything grows, so a
// hostile server can make it hold at most kMaxContent of body and kMaxLine of
// unfinished line, and can send at most kMaxHeaderLines lines of kMaxHeaderBytes in
// all before the body.
#include <cstddef>
#include <string>

namespace Tamo {

class HttpResponseParser {
public:
    static constexpr size_t kMaxContent = 1024 * 1024;
    static constexpr size_t kMaxLine = 64 * 1024;
    static constexpr size_t kMaxHeaderLines = 100;  // the status line and the blank one too
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;

    // Transfer results the parser can end with (the HTTPTransfer codes).
    enum Outcome {
        Finished = 0,     // the body ended as delimited after a "200" status line
        Running = 2,      // more bytes wanted
        NotFound = 3,     // status "404"
        OtherStatus = 4,  // any status but "200" and "404", or a short status line
        Malformed = 10,   // incomplete or malformed response
    };

    // Takes the next bytes; the outcome stays once it is not Running.
    Outcome Feed(const char* data, size_t size);
    // The connection closed: a body delimited by the close ends well, anything
    // still waiting for its delimiter is Malformed.
    Outcome Close();

    Outcome State() const { return outcome_; }
    const std::string& Content() const { return content_; }
    // The Content-Length of the response, 0 when none was given.
    int AnnouncedLength() const { return announcedLength_; }

private:
    // Parses what is buffered; false when it needs more bytes.
    bool Step();
    // Where the line at the buffer's front ends; false when it has not ended yet
    // (or is too long: the outcome is Malformed then).
    bool FindLineEnd(size_t* end);
    bool HeaderLine(const std::string& line);
    // Moves up to limit buffered bytes into the content; false when there were none
    // or the content would pass kMaxContent (Malformed then).
    bool TakeBody(size_t limit, size_t* taken);
    Outcome End(Outcome outcome);

    std::string buffer_;  // received and not yet parsed
    std::string content_;
    Outcome outcome_ = Running;
    bool inHeaders_ = true;
    bool sawStatus_ = false;
    bool chunked_ = false;
    bool haveLength_ = false;
    bool skipChunkEnd_ = false;  // the CRLF after a chunk's data is due
    size_t chunkRemaining_ = 0;
    size_t contentRemaining_ = 0;
    size_t headerLines_ = 0;
    size_t headerBytes_ = 0;
    int announcedLength_ = 0;
};

}  // namespace Tamo
