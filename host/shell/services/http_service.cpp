// HTTP client limited to the URL scope, over libsoup. The page never uses it;
// it is registered so that the capability's rules hold for it.
//
// Requests run on the service's own thread and main context, asynchronously,
// so a stalled server holds up neither the worker threads (file, dialog and
// OS commands) nor other requests. Each request has a connect and a total
// time limit, and the page can cancel it with fetch_cancel.
#include <libsoup/soup.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "host/shell/access/json_limits.h"
#include "host/shell/access/url_scope.h"
#include "host/shell/services/host_services.h"

namespace pigmora::shell {
namespace {

// Counted from begin on the service's thread, not from the fetch command, so a prepared request
// that waits to be sent loses no time.
constexpr guint kConnectLimitSeconds = 10;
// Covers connecting, sending and reading the whole body. The session's own timeout is set 15 s
// higher, at 45 s, so this timer normally fires first.
constexpr guint kTotalLimitSeconds = 30;
// 64 << 20 is 67,108,864 bytes. The test in on_read uses >, so a body of exactly that size is
// still accepted.
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxRequests = 64;   // prepared or in flight
constexpr std::size_t kMaxBodies = 64;     // read but not yet fetched
constexpr gsize kReadChunk = 64 * 1024;

// A request that fetch has accepted but fetch_send has not yet started. An absent data means no
// body is set on the message, while an empty array from the caller sets an empty one.
struct PendingFetch {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<Bytes> data;
};

class HttpService;

// One request on its way: lives in `flights_` until it has answered.
struct Flight {
  HttpService* service = nullptr;
  std::uint64_t rid = 0;
  PendingFetch fetch;
  Responder respond;
  // Made together with the flight, so fetch_cancel can use it as soon as the flight is in the map,
  // even before begin has run.
  GCancellable* cancellable = g_cancellable_new();
  SoupMessage* msg = nullptr;
  GInputStream* stream = nullptr;
  GSource* connectTimer = nullptr;
  GSource* totalTimer = nullptr;
  // The first timer to fire sets this text and a later one leaves it alone. fail_flight prefers it
  // to the plain "request cancelled".
  std::string timedOut;  // why the timer cancelled it, if it did
  Bytes body;

  // Destroying a source takes it off the context, and the unref gives up the flight's own
  // reference. The signal handlers carry this flight as their data, so they must be disconnected
  // in case the message outlives it.
  ~Flight() {
    for (GSource* timer : {connectTimer, totalTimer}) {
      if (!timer) continue;
      g_source_destroy(timer);
      g_source_unref(timer);
    }
    if (stream) g_object_unref(stream);
    if (msg) {
      g_signal_handlers_disconnect_by_data(msg, this);
      g_object_unref(msg);
    }
    g_object_unref(cancellable);
  }
};

// A request moves through three maps. fetch checks it and stores it in pending_, fetch_send moves
// it to flights_ and is answered once the whole body has arrived, and the body then waits in
// bodies_ under a new id until fetch_read_body takes it or fetch_cancel_body drops it. Worker
// threads touch the maps under the mutex, while libsoup calls and their callbacks run on the
// service's thread.
class HttpService : public Service {
 public:
  ~HttpService() override {
    // The thread starts with the first fetch_send. Without one there is no loop or context to
    // release.
    if (!thread_.joinable()) return;
    // Quitting from inside the loop works even if the thread has not reached g_main_loop_run yet.
    // A direct g_main_loop_quit before that point would be lost, and the join would wait forever.
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
    flights_.clear();  // their timers belong to the context
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  std::string name() const override { return "http"; }
  std::vector<std::string> commands() const override {
    return {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"};
  }

  void handle(CommandCall call, Responder respond) override {
    try {
      const auto& args = call.request.args;
      if (call.command == "fetch") return respond(start(args, call.scope));
      // The commands below name their target by rid. A missing or mistyped one throws and is
      // answered by the catch, so an unknown command without a rid gets "invalid arguments", not
      // "not found".
      std::uint64_t rid = args.at("rid").get<std::uint64_t>();
      if (call.command == "fetch_send") return send(rid, std::move(respond));
      if (call.command == "fetch_read_body") return respond(read_body(rid));
      if (call.command == "fetch_cancel") return respond(cancel(rid));
      if (call.command == "fetch_cancel_body") {
        std::lock_guard lock(mutex_);
        bodies_.erase(rid);
        return respond(nlohmann::json(nullptr));
      }
      respond(fail("Command " + call.command + " not found"));
    } catch (const nlohmann::json::exception& e) {
      respond(fail(std::string("invalid arguments: ") + e.what()));
    }
  }

  // Called on the service's thread when a request has its answer.
  void finish(Flight* flight, CommandResult result) {
    Responder respond = std::move(flight->respond);
    std::shared_ptr<Flight> keep;
    {
      std::lock_guard lock(mutex_);
      if (auto it = flights_.find(flight->rid); it != flights_.end()) {
        keep = std::move(it->second);
        flights_.erase(it);
      }
    }
    if (respond) respond(std::move(result));
  }

  // Takes ownership of the error, which may be null. A timer stops a request by cancelling it, so
  // the timeout text has to be tested before the cancelled code, or a timeout would be reported as
  // a cancellation.
  void fail_flight(Flight* flight, GError* error) {
    std::string text;
    if (!flight->timedOut.empty()) text = flight->timedOut;
    else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) text = "request cancelled";
    else text = error ? valid_utf8(error->message) : "request failed";
    if (error) g_error_free(error);
    finish(flight, fail(text));
  }

  // The response is complete: keep its body for fetch_read_body and answer.
  void answer(Flight* flight) {
    // An array of [name, value] pairs rather than an object, so a header that occurs twice keeps
    // both values.
    nlohmann::json headers = nlohmann::json::array();
    SoupMessageHeadersIter iter;
    const char *name, *value;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(flight->msg));
    while (soup_message_headers_iter_next(&iter, &name, &value))
      headers.push_back({valid_utf8(name), valid_utf8(value)});
    const char* reason = soup_message_get_reason_phrase(flight->msg);
    // Zero can stand for "not stored" because ids are made with ++nextId_ and start at 1.
    std::uint64_t bodyRid = 0;
    {
      std::lock_guard lock(mutex_);
      if (bodies_.size() < kMaxBodies) {
        // Requests and bodies draw from one counter: if the first fetch gets rid 1 and nothing
        // else runs, its body gets rid 2. The caller must read the body with the second number.
        bodyRid = ++nextId_;
        bodies_[bodyRid] = std::move(flight->body);
      }
    }
    if (bodyRid == 0) return finish(flight, fail("too many unread response bodies: read or cancel one first"));
    nlohmann::json result{{"status", soup_message_get_status(flight->msg)},
                          {"statusText", valid_utf8(reason ? reason : "")},
                          {"headers", std::move(headers)},
                          {"url", valid_utf8(flight->fetch.url)},
                          {"rid", bodyRid}};
    finish(flight, std::move(result));
  }

 private:
  // Prepares a request without any network traffic. Missing fields or wrong types throw json
  // exceptions, which handle turns into "invalid arguments".
  CommandResult start(const nlohmann::json& args, const ResolvedScope& scope) {
    const auto& config = args.at("clientConfig");
    PendingFetch fetch;
    std::string url = config.at("url").get<std::string>();
    auto allowed = UrlScope(scope).allowed_url(url);
    if (!allowed) return fail(url_not_allowed_message(url));
    // Keeps the URL as the scope returned it, not the caller's text, so the request goes to the
    // address that was checked.
    fetch.url = *allowed;
    if (config.contains("method")) fetch.method = config["method"].get<std::string>();
    if (config.contains("headers") && config["headers"].is_array())
      for (const auto& h : config["headers"]) fetch.headers.emplace_back(h.at(0).get<std::string>(), h.at(1).get<std::string>());
    if (config.contains("data") && config["data"].is_array()) fetch.data = config["data"].get<Bytes>();
    std::lock_guard lock(mutex_);
    // Counting and inserting happen under one lock, so parallel calls cannot pass the limit
    // together. With 60 prepared and 4 in flight the sum is 64 and the next fetch is refused. A
    // prepared request holds its place until it is sent and finished, or cancelled.
    if (pending_.size() + flights_.size() >= kMaxRequests) return fail("too many HTTP requests at once");
    std::uint64_t rid = ++nextId_;
    pending_[rid] = std::move(fetch);
    return nlohmann::json(rid);
  }

  // A prepared request is simply dropped, and a later fetch_send for it gets "unknown request".
  // For one in flight, the lock keeps the map's reference from being released during the cancel
  // call. An unknown id also answers null.
  CommandResult cancel(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    pending_.erase(rid);
    // The request answers its fetch_send with "request cancelled".
    if (auto it = flights_.find(rid); it != flights_.end()) g_cancellable_cancel(it->second->cancellable);
    return nlohmann::json(nullptr);
  }

  void send(std::uint64_t rid, Responder respond) {
    auto flight = std::make_shared<Flight>();
    {
      // The move from pending_ to flights_ happens under one lock, so fetch_cancel finds the
      // request in one map or the other. A second fetch_send with the same rid finds nothing to
      // start.
      std::lock_guard lock(mutex_);
      auto it = pending_.find(rid);
      if (it == pending_.end()) return respond(fail("unknown request"));
      flight->fetch = std::move(it->second);
      pending_.erase(it);
      flight->service = this;
      flight->rid = rid;
      flight->respond = std::move(respond);
      flights_[rid] = flight;
    }
    ensure_thread();
    // The service's thread owns the session; the flight stays in `flights_`
    // until it answers.
    g_main_context_invoke(context_, [](gpointer data) -> gboolean {
      begin(static_cast<Flight*>(data));
      return G_SOURCE_REMOVE;
    }, flight.get());
  }

  // Does not answer by itself. Cancelling makes the outstanding send or read end with an error,
  // and on_sent or on_read then passes that to fail_flight. The reason must be stored before the
  // cancel.
  static gboolean on_timer(gpointer data, bool connecting) {
    auto* flight = static_cast<Flight*>(data);
    if (flight->timedOut.empty())
      flight->timedOut = connecting ? "request timed out: no connection within " + std::to_string(kConnectLimitSeconds) + " s"
                                    : "request timed out: no complete answer within " + std::to_string(kTotalLimitSeconds) + " s";
    g_cancellable_cancel(flight->cancellable);
    return G_SOURCE_REMOVE;
  }

  // The returned reference belongs to the caller. Attaching gives the context its own, so the
  // flight can still destroy and unref a timer that has already fired.
  static GSource* timer(Flight* flight, guint seconds, GSourceFunc fn, GMainContext* context) {
    GSource* source = g_timeout_source_new_seconds(seconds);
    g_source_set_callback(source, fn, flight, nullptr);
    g_source_attach(source, context);
    return source;
  }

  // Both signals connected in begin can arrive for one request. The null test makes the second
  // call harmless, and clearing the pointer keeps ~Flight from releasing the source twice.
  static void stop_connect_timer(Flight* flight) {
    if (!flight->connectTimer) return;
    g_source_destroy(flight->connectTimer);
    g_source_unref(flight->connectTimer);
    flight->connectTimer = nullptr;
  }

  static void begin(Flight* flight) {
    HttpService* self = flight->service;
    const auto& fetch = flight->fetch;
    flight->msg = soup_message_new(fetch.method.c_str(), fetch.url.c_str());
    // libsoup returns null for a URL it cannot parse. No timer or send exists yet, so finishing
    // here leaves nothing running.
    if (!flight->msg) return self->finish(flight, fail("invalid request URL: " + fetch.url));
    // A redirect could leave the scope: the caller sees it instead.
    soup_message_add_flags(flight->msg, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(flight->msg);
    for (const auto& [k, v] : fetch.headers) soup_message_headers_append(headers, k.c_str(), v.c_str());
    if (fetch.data) {
      // g_bytes_new copies the data and the message takes its own reference, so the local one can
      // be dropped at once.
      GBytes* body = g_bytes_new(fetch.data->data(), fetch.data->size());
      soup_message_set_request_body_from_bytes(flight->msg, nullptr, body);
      g_bytes_unref(body);
    }
    flight->connectTimer = timer(flight, kConnectLimitSeconds, [](gpointer d) { return on_timer(d, true); }, self->context_);
    flight->totalTimer = timer(flight, kTotalLimitSeconds, [](gpointer d) { return on_timer(d, false); }, self->context_);
    // Connected: a new connection is complete, or the request went out on
    // one kept from before.
    g_signal_connect(flight->msg, "network-event", G_CALLBACK(+[](SoupMessage*, GSocketClientEvent event, GIOStream*,
                                                                  gpointer data) {
      if (event == G_SOCKET_CLIENT_COMPLETE) stop_connect_timer(static_cast<Flight*>(data));
    }), flight);
    g_signal_connect(flight->msg, "wrote-headers", G_CALLBACK(+[](SoupMessage*, gpointer data) {
      stop_connect_timer(static_cast<Flight*>(data));
    }), flight);
    soup_session_send_async(self->session_, flight->msg, G_PRIORITY_DEFAULT, flight->cancellable, on_sent, flight);
  }

  static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* flight = static_cast<Flight*>(data);
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    // An HTTP error status such as 404 still yields a stream and is answered as a normal response.
    // A null stream means that the exchange itself failed or was cancelled.
    if (!stream) return flight->service->fail_flight(flight, error);
    flight->stream = stream;
    read_more(flight);
  }

  static void read_more(Flight* flight) {
    g_input_stream_read_bytes_async(flight->stream, kReadChunk, G_PRIORITY_DEFAULT, flight->cancellable, on_read,
                                    flight);
  }

  // Together with read_more this forms the read loop, with one read outstanding at a time. A body
  // of 150,000 bytes takes at least three chunks (65,536 + 65,536 + 18,928) and then an empty one,
  // which marks the end.
  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* flight = static_cast<Flight*>(data);
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!chunk) return flight->service->fail_flight(flight, error);
    gsize size = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
      g_bytes_unref(chunk);
      return flight->service->answer(flight);
    }
    // Tested before appending, so the stored body stays within the limit: 67,108,000 bytes held
    // plus a chunk of 865 makes 67,108,865, one too many.
    if (flight->body.size() + size > kMaxBodyBytes) {
      g_bytes_unref(chunk);
      return flight->service->finish(flight, fail("response body too large (more than 64 MiB)"));
    }
    // An exception must not travel through GLib's C code, which called this function, so running
    // out of memory becomes an answer.
    try {
      flight->body.insert(flight->body.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
      g_bytes_unref(chunk);
      return flight->service->finish(flight, fail("out of memory while reading the response"));
    }
    g_bytes_unref(chunk);
    read_more(flight);
  }

  void ensure_thread() {
    std::call_once(started_, [this] {
      context_ = g_main_context_new();
      loop_ = g_main_loop_new(context_, FALSE);
      // Shared with the thread, because the wait below may return while set_value is still
      // finishing there.
      auto ready = std::make_shared<std::promise<void>>();
      auto made = ready->get_future();
      thread_ = std::thread([this, ready] {
        // Makes GIO and libsoup deliver their callbacks to this loop. It also acquires the
        // context, so g_main_context_invoke from another thread queues its function here instead
        // of running it in the caller.
        g_main_context_push_thread_default(context_);
        // Our own timers give the clear errors; the session's I/O limit only
        // backs them up.
        // A connection per request, so one stalled server cannot keep the
        // next request from connecting.
        session_ = soup_session_new_with_options("timeout", kTotalLimitSeconds + 15, "idle-timeout", 60u, "max-conns",
                                                 static_cast<int>(kMaxRequests), "max-conns-per-host",
                                                 static_cast<int>(kMaxRequests), nullptr);
        ready->set_value();
        g_main_loop_run(loop_);
        // Released on the thread that made it, while its context is still the thread's default.
        g_object_unref(session_);
        g_main_context_pop_thread_default(context_);
      });
      // After this wait session_ is set and the thread owns the context, and begin needs both.
      made.wait();
    });
  }

  // A body can be read once. Reading removes it and frees one of the 64 places, and a second read
  // gets "unknown response body".
  CommandResult read_body(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = bodies_.find(rid);
    if (it == bodies_.end()) return fail("unknown response body");
    Bytes bytes = std::move(it->second);
    bodies_.erase(it);
    return bytes;
  }

  // Guards nextId_ and the three maps. The contents of a flight are otherwise worked on by the
  // service's thread once begin has been queued.
  std::mutex mutex_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, PendingFetch> pending_;
  std::map<std::uint64_t, std::shared_ptr<Flight>> flights_;
  std::map<std::uint64_t, Bytes> bodies_;

  std::once_flag started_;
  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  SoupSession* session_ = nullptr;
};

}  // namespace

std::unique_ptr<Service> make_http_service() { return std::make_unique<HttpService>(); }

}  // namespace pigmora::shell
