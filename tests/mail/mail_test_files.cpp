/*
 * Reads the files the loopback mail servers leave in a state folder: delivered mails by port and
 * recipient, and the quit and held logs, whose lines are first filtered by port through LogLines.
 * It also adds the folder's CA certificate to the local machine ROOT store.
 */
#include "mail_test_files.h"

#include <windows.h>
#include <wincrypt.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace mail_test_files {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  // A file that fails to open inserts nothing, so it reads as "".
  all << in.rdbuf();
  return all.str();
}

std::string Delivered(const std::string& state, int port, const std::string& rcpt) {
  return ReadFile(state + "/mail/" + std::to_string(port) + "-" + rcpt + ".txt");
}

namespace {

// The lines of a server log whose first word is the port, each cut into its
// words after that.
std::vector<std::vector<std::string>> LogLines(const std::string& path, int port) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream log(ReadFile(path));
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream words(line);
    std::string word;
    std::vector<std::string> fields;
    while (words >> word) fields.push_back(word);
    // Lines under two words are dropped, so every entry returned keeps at least one word and
    // callers read fields[0] unchecked.
    if (fields.size() >= 2 && fields[0] == std::to_string(port))
      lines.emplace_back(fields.begin() + 1, fields.end());
  }
  return lines;
}

}  // namespace

int QuitsSeen(const std::string& state, int port, const std::string& rcpt) {
  int n = 0;
  for (const auto& fields : LogLines(state + "/quit.log", port))
    if (fields[0] == rcpt) ++n;
  return n;
}

std::vector<std::string> QuitRecipients(const std::string& state, int port, const std::string& from) {
  std::vector<std::string> recipients;
  // The first word is the recipient, the second the sender; a line with only a recipient never
  // matches.
  for (const auto& fields : LogLines(state + "/quit.log", port))
    if (fields.size() >= 2 && fields[1] == from) recipients.push_back(fields[0]);
  return recipients;
}

bool Held(const std::string& state, int port, const std::string& address) {
  for (const auto& fields : LogLines(state + "/held.log", port))
    if (fields[0] == address) return true;
  return false;
}

bool TrustTestCa(const std::string& state) {
  const std::string der = ReadFile(state + "/certs/ca.der");
  // A missing or empty certificate file fails before any store is opened.
  if (der.empty()) return false;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (!store) return false;
  const BOOL ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                   reinterpret_cast<const BYTE*>(der.data()),
                                                   static_cast<DWORD>(der.size()),
                                                   CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  // The store is closed whether or not the add succeeded; replace-existing lets repeated calls
  // succeed.
  CertCloseStore(store, 0);
  return ok != FALSE;
}

}  // namespace mail_test_files
