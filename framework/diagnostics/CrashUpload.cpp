/*
 * Checks a report server's host text and builds the complete upload request, headers and multipart
 * body, as one string; sending it is left to the caller. BuildUploadRequest first settles which
 * fields go in, then has ChooseUploadBoundary find a separator that occurs in none of the texts,
 * and only then writes the body and the headers that depend on it. It puts the host into the Host
 * header as given, so IsValidReportServerHost has to be asked beforehand.
 */
#include "framework/diagnostics/CrashUpload.h"

#include <sys/random.h>

#include <vector>

#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

bool IsLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

void SystemRandom(uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on
        // until the buffer is full.
        const ssize_t n = getrandom(bytes + done, size - done, 0);
        if (n <= 0)
            continue;
        done += static_cast<size_t>(n);
    }
}

const char kCrLf[] = "\r\n";

// The disposition brings its own quotes, and the value goes in unescaped, which works only because
// the boundary is known not to occur in it. The line end after the value belongs to the next
// separator, not to the value.
void AddPart(std::string& body, const std::string& boundary, const std::string& disposition,
             const std::string& value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + disposition + kCrLf;
    body += kCrLf + value + kCrLf;
}

}  // namespace

bool IsValidReportServerHost(const std::string& text) {
    std::string host = text;
    // Splits at the first colon; a second one lands in the port and fails the digit test, so IPv6
    // literals are refused.
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string port = text.substr(colon + 1);
        // Five digits at most keep value below 100000, so the sum cannot overflow before the range
        // test.
        if (port.empty() || port.size() > 5)
            return false;
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535)
            return false;
    }
    if (host.empty() || host.size() > 253)
        return false;
    size_t start = 0;
    // The <= catches a trailing dot: "a.b." has size 4, start reaches 4, and the empty label there
    // is refused. For "a.b" start ends at 4, past size 3.
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string::npos)
            end = host.size();
        const size_t length = end - start;
        // The length test comes first, so host[end - 1] is read only for a label that has
        // characters.
        if (length < 1 || length > 63 || host[start] == '-' || host[end - 1] == '-')
            return false;
        for (size_t i = start; i < end; ++i)
            if (!IsLabelCharacter(host[i]))
                return false;
        start = end + 1;
    }
    return true;
}

// Draws again until the boundary is absent from contents, so a supplied random source must not
// repeat the same bytes forever. An empty one selects the system's.
std::string ChooseUploadBoundary(const std::string& contents, const RandomBytes& random) {
    static const char kDigits[] = "0123456789abcdef";
    for (;;) {
        uint8_t bytes[12];
        if (random)
            random(bytes, sizeof bytes);
        else
            SystemRandom(bytes, sizeof bytes);
        std::string boundary = "---------------------------";
        for (uint8_t b : bytes) {
            boundary += kDigits[b >> 4];
            boundary += kDigits[b & 15];
        }
        if (contents.find(boundary) == std::string::npos)
            return boundary;
    }
}

std::string BuildUploadRequest(const std::string& host, const UploadReport& report,
                               const RandomBytes& random) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [name, value] : report.fields) {
        // A quote or line end would close the quoted name or its header line early, so the field
        // is dropped with its value.
        if (name.find_first_of("\"\r\n") != std::string::npos) {
            DebugPrint("Crash report field dropped: its name holds a quote or a line end\r\n");
            continue;
        }
        fields.emplace_back(name, value);
    }
    // Every text that goes into the body, so that the boundary occurs in none.
    std::string contents;
    // No boundary contains a newline, so two neighbouring texts cannot form a match together.
    for (const auto& [name, value] : fields)
        contents += name + '\n' + value + '\n';
    contents += report.product + '\n' + report.version + '\n' + report.userText + '\n' +
                report.title + '\n' + report.text + '\n';
    if (report.attach)
        contents += report.attachment;
    const std::string boundary = ChooseUploadBoundary(contents, random);

    std::string body;
    for (const auto& [name, value] : fields)
        AddPart(body, boundary, "\"" + name + "\"", value);
    AddPart(body, boundary, "\"prod\"", report.product);
    AddPart(body, boundary, "\"version\"", report.version);
    AddPart(body, boundary, "\"usertext\"", report.userText);
    AddPart(body, boundary, "\"errortitle\"", report.title);
    AddPart(body, boundary, "\"errortext\"", report.text);
    if (report.attach) {
        // Written out here because AddPart has no place for a content type.
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"kelvor.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n";
        body += kCrLf + report.attachment + kCrLf;
    }
    body += "--" + boundary + "--\r\n";

    // The header names the boundary without the two dashes that precede it in the body.
    // Content-Length counts the body alone, which is why the body is built first.
    return "POST /vantor_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" +
           boundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; kelvor)\r\nHost: " + host + kCrLf +
           "Content-Length: " + std::to_string(body.size()) + kCrLf + "Connection: close\r\n" +
           kCrLf + body;
}

}  // namespace Tamo
