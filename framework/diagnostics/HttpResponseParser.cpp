#include "framework/diagnostics/HttpResponseParser.h"

#include <algorithm>

#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {
const std::string kCrLf = "\r\n";
const std::string kTransferEncoding = "Transfer-Encoding: ";
const std::string kContentLength = "Content-Length: ";

// A Content-Length or a chunk size: digits only (spaces around them allowed), read
// by ParseInt once they are known to fit, so that a number past 32 bits is refused
// instead of wrapping round to a small one. Anything that fits is at most
// 0x0FFFFFFF, more than the parser would take anyway.
bool ParseSize(const std::string& field, bool hexadecimal, size_t* size) {
    std::string digits = TrimSpaces(field);
    const char* allowed = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos)
        return false;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > (hexadecimal ? 7u : 9u))
        return false;
    int value = 0;
    if (!ParseInt((hexadecimal ? "0x" : "") + (digits.empty() ? "0" : digits), value) || value < 0)
        return false;
    *size = static_cast<size_t>(value);
    return true;
}
}  // namespace

HttpResponseParser::Outcome HttpResponseParser::End(Outcome outcome) {
    outcome_ = outcome;
    buffer_.clear();
    return outcome_;
}

HttpResponseParser::Outcome HttpResponseParser::Feed(const char* data, size_t size) {
    // Body bytes leave the buffer as soon as they are parsed; only an unfinished line
    // waits there, and a line longer than kMaxLine ends the parse. Taking the bytes
    // in small pieces keeps the buffer below kMaxLine + kPiece whatever one call
    // hands over.
    constexpr size_t kPiece = 4096;
    while (outcome_ == Running && size > 0) {
        const size_t piece = size < kPiece ? size : kPiece;
        buffer_.append(data, piece);
        data += piece;
        size -= piece;
        while (outcome_ == Running && Step()) {
        }
    }
    return outcome_;
}

bool HttpResponseParser::TakeBody(size_t limit, size_t* taken) {
    const size_t n = limit < buffer_.size() ? limit : buffer_.size();
    if (n == 0)
        return false;
    if (n > kMaxContent - content_.size()) {
        End(Malformed);
        return false;
    }
    content_.append(buffer_, 0, n);
    buffer_.erase(0, n);
    *taken = n;
    return true;
}

bool HttpResponseParser::HeaderLine(const std::string& line) {
    if (line.compare(0, 7, "HTTP/1.") == 0 && line.size() >= 7) {
        sawStatus_ = true;
        if (line.size() < 12) {
            End(OtherStatus);
            return false;
        }
        const std::string status = line.substr(9, 3);
        if (status == "404") {
            End(NotFound);
            return false;
        }
        if (status != "200") {
            End(OtherStatus);
            return false;
        }
        return true;
    }
    if (line == "Transfer-Encoding: chunked") {
        chunked_ = true;
    } else if (line.compare(0, kTransferEncoding.size(), kTransferEncoding) == 0) {
        if (line.substr(kTransferEncoding.size()) != "identity")
            chunked_ = true;
    } else if (line.compare(0, kContentLength.size(), kContentLength) == 0) {
        size_t length = 0;
        if (!ParseSize(line.substr(kContentLength.size()), false, &length) ||
            length > kMaxContent) {
            End(Malformed);
            return false;
        }
        announcedLength_ = static_cast<int>(length);
        contentRemaining_ = length;
        haveLength_ = true;
    } else if (line.empty()) {
        inHeaders_ = false;
        // A body only counts after a "200" status line.
        if (!sawStatus_) {
            End(Malformed);
            return false;
        }
        if (!chunked_ && haveLength_ && contentRemaining_ == 0) {
            End(Finished);
            return false;
        }
    }
    return true;
}

bool HttpResponseParser::FindLineEnd(size_t* end) {
    // A line longer than kMaxLine is refused whether or not its end has arrived, so
    // the outcome never depends on how the bytes were split.
    const size_t found = buffer_.find(kCrLf);
    size_t known = found;
    if (found == std::string::npos)
        known = buffer_.size() - (!buffer_.empty() && buffer_.back() == '\r' ? 1 : 0);
    if (known > kMaxLine) {
        End(Malformed);
        return false;
    }
    *end = found;
    return found != std::string::npos;
}

bool HttpResponseParser::Step() {
    if (inHeaders_) {
        size_t end = 0;
        if (!FindLineEnd(&end))
            return false;
        // A server that sends header lines for ever (short ones pass every line
        // limit) is refused once the headers pass what any real reply needs.
        headerBytes_ += end + 2;
        if (++headerLines_ > kMaxHeaderLines || headerBytes_ > kMaxHeaderBytes) {
            End(Malformed);
            return false;
        }
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return HeaderLine(line);
    }
    if (chunked_) {
        if (skipChunkEnd_) {
            if (buffer_.size() < 2)
                return false;
            buffer_.erase(0, 2);
            skipChunkEnd_ = false;
        }
        if (chunkRemaining_ == 0) {
            size_t end = 0;
            if (!FindLineEnd(&end))
                return false;
            size_t size = 0;
            const bool read = ParseSize(buffer_.substr(0, end), true, &size);
            buffer_.erase(0, end + 2);
            if (!read) {
                End(Malformed);
                return false;
            }
            if (size == 0) {
                // The last chunk; trailer lines are not read.
                End(Finished);
                return false;
            }
            if (size > kMaxContent - content_.size()) {
                End(Malformed);
                return false;
            }
            chunkRemaining_ = size;
        }
        size_t taken = 0;
        if (!TakeBody(chunkRemaining_, &taken))
            return false;
        chunkRemaining_ -= taken;
        if (chunkRemaining_ == 0)
            skipChunkEnd_ = true;
        return true;
    }
    if (contentRemaining_ > 0) {
        size_t taken = 0;
        if (TakeBody(contentRemaining_, &taken)) {
            contentRemaining_ -= taken;
            if (contentRemaining_ == 0)
                End(Finished);
        }
        return false;
    }
    // Neither a length nor chunks: everything up to the close is the body.
    size_t taken = 0;
    TakeBody(buffer_.size(), &taken);
    return false;
}

HttpResponseParser::Outcome HttpResponseParser::Close() {
    if (outcome_ != Running)
        return outcome_;
    while (outcome_ == Running && Step()) {
    }
    if (outcome_ != Running)
        return outcome_;
    const bool delimitedByClose = !inHeaders_ && !chunked_ && !haveLength_;
    return End(delimitedByClose ? Finished : Malformed);
}

}  // namespace Tamo
