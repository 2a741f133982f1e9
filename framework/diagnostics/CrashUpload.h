#pragma once
// The crash report's upload: which report server setting counts, and the one HTTP
// request that carries the report as a multipart form.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Tamo {

// A report server is "host[:port]": labels of letters, digits and '-', 1 to 63
// characters each, none starting or ending with '-', 253 characters in all, and a
// port of 1 to 65535. Anything else (a scheme, a path, blanks, CR or LF, '@') is no
// server, and no upload is offered.
bool IsValidReportServerHost(const std::string& host);

// "---------------------------" and 24 hexadecimal digits, drawn again until the
// boundary occurs in none of the texts. random fills the 12 bytes (getrandom when
// not given).
using RandomBytes = std::function<void(uint8_t* bytes, size_t size)>;
std::string ChooseUploadBoundary(const std::string& contents, const RandomBytes& random = nullptr);

struct UploadReport {
    std::map<std::string, std::string> fields;  // the application's extra fields
    std::string product, version, userText, title, text;
    bool attach = false;
    std::string attachment;  // the demo file's bytes
};

// The whole request: "POST /vantor_error.php HTTP/1.1", the multipart headers with
// host as the "Host:" value, the exact Content-Length, "Connection: close", and the
// body: the extra fields (a name holding '"', CR or LF is dropped), prod, version,
// usertext, errortitle, errortext and, when attached, the demo file.
std::string BuildUploadRequest(const std::string& host, const UploadReport& report,
                               const RandomBytes& random = nullptr);

}  // namespace Tamo
