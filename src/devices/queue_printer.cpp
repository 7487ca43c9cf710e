#include "devices/queue_printer.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "devices/cups_library.hpp"

namespace morb {

namespace {

// Never a password prompt on the operator's screen: a server that wants one refuses.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }
// A wait that runs out ends the request: a silent server becomes a failed one.
int give_up_waiting(http_t*, void*) { return 0; }

// Each exchange with the print server has its own connection and a time limit,
// so a server that hangs costs the operator seconds, not the run. Why the queue
// was not ready or a job was lost is told once each when the program ends.
class QueuePrinter : public Printer {
 public:
  QueuePrinter(std::string queue, std::string library) : queue_(std::move(queue)), library_(std::move(library)) {}
  ~QueuePrinter() override {
    end_job();
    for (const std::string& p : problems_) std::fprintf(stderr, "morb: printer queue %s: %s\n", queue_.c_str(), p.c_str());
  }
  int status() override {
    Connection server = connect();
    if (!server.http) return -1;
    const CupsLibrary& c = *cups_;
    ipp_t* request = c.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const std::string uri = "ipp://localhost/printers/" + queue_;
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs"};
    c.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
    ipp_t* answer = c.cupsDoRequest(server.http, request, "/");
    int ready = -1;
    if (!answer)
      note("no answer from the print server at " + server.name);
    else if (c.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
      note("the print server at " + server.name + " has no such queue");
    else if (c.cupsLastError() > IPP_STATUS_OK_CONFLICTING)
      note(std::string("the print server refused: ") + c.cupsLastErrorString());
    else if (ipp_attribute_t* s = c.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
             s && c.ippGetInteger(s, 0) == IPP_PSTATE_STOPPED)
      note("the queue is stopped (cupsenable starts it)");
    else if (ipp_attribute_t* a = c.ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
             a && !c.ippGetBoolean(a, 0))
      note("the queue rejects jobs (cupsaccept lets them in)");
    else
      ready = 0;
    c.ippDelete(answer);
    return ready;
  }
  void put(char ch) override {
    if (job_.size() < kMaxJob)
      job_ += ch;
    else
      note("a job was cut at " + std::to_string(kMaxJob) + " bytes");
  }
  void end_job() override {
    if (job_.empty()) return;
    const std::string job = std::move(job_);
    job_.clear();
    Connection server = connect();
    if (!server.http) {
      note("a job was not printed");
      return;
    }
    const CupsLibrary& c = *cups_;
    int id = c.cupsCreateJob(server.http, queue_.c_str(), "MORB listing", 0, nullptr);
    const bool sent =
        id > 0 &&
        c.cupsStartDocument(server.http, queue_.c_str(), id, "listing", CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE &&
        c.cupsWriteRequestData(server.http, job.data(), job.size()) == HTTP_STATUS_CONTINUE &&
        c.cupsFinishDocument(server.http, queue_.c_str()) <= IPP_STATUS_OK_CONFLICTING;
    if (!sent) note(std::string("a job was not printed: ") + c.cupsLastErrorString());
  }

 private:
  static constexpr size_t kMaxJob = 1 << 20;
  static constexpr int kServerWaitMs = 3000;
  static constexpr size_t kMaxProblems = 4;

  struct Connection {
    const CupsLibrary* cups = nullptr;
    http_t* http = nullptr;
    std::string name;
    ~Connection() {
      if (http) cups->httpClose(http);
    }
  };

  // Loaded on first use; a library that can not be loaded leaves the queue never ready.
  const CupsLibrary* library() {
    if (!load_tried_) {
      load_tried_ = true;
      std::string error;
      cups_ = load_cups_library(library_.c_str(), error);
      if (cups_)
        cups_->cupsSetPasswordCB2(no_password, nullptr);
      else
        note(error);
    }
    return cups_.get();
  }

  Connection connect() {
    Connection server;
    const CupsLibrary* c = library();
    if (!c) return server;
    server.cups = c;
    server.name = c->cupsServer();
    server.http = c->httpConnect2(server.name.c_str(), c->ippPort(), nullptr, AF_UNSPEC, c->cupsEncryption(), 1,
                                  kServerWaitMs, nullptr);
    if (server.http)
      c->httpSetTimeout(server.http, kServerWaitMs / 1000.0, give_up_waiting, nullptr);
    else
      note("the print server at " + server.name + " can not be reached");
    return server;
  }

  void note(const std::string& problem) {
    for (const std::string& p : problems_)
      if (p == problem) return;
    if (problems_.size() < kMaxProblems) problems_.push_back(problem);
  }

  std::string queue_;
  std::string library_;
  std::string job_;
  std::unique_ptr<CupsLibrary> cups_;
  bool load_tried_ = false;
  std::vector<std::string> problems_;
};

}  // namespace

std::unique_ptr<Printer> make_queue_printer(std::string queue, std::string library) {
  return std::make_unique<QueuePrinter>(std::move(queue), std::move(library));
}

}  // namespace morb
