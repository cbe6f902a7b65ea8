// HTTP client limited to the URL scope, over libsoup. The page never uses it;
// it is registered so that the capability's rules hold for it.
#include <libsoup/soup.h>

#include <map>
#include <mutex>

#include "host/shell/access/url_scope.h"
#include "host/shell/services/host_services.h"

namespace pigmora::shell {
namespace {

struct PendingFetch {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<Bytes> data;
  GCancellable* cancellable = g_cancellable_new();
  ~PendingFetch() { g_object_unref(cancellable); }
};

class HttpService : public Service {
 public:
  std::string name() const override { return "http"; }
  std::vector<std::string> commands() const override {
    return {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"};
  }

  void handle(CommandCall call, Responder respond) override {
    try {
      const auto& args = call.request.args;
      if (call.command == "fetch") return respond(start(args, call.scope));
      std::uint64_t rid = args.at("rid").get<std::uint64_t>();
      if (call.command == "fetch_send") return respond(send(rid));
      if (call.command == "fetch_read_body") return respond(read_body(rid));
      if (call.command == "fetch_cancel") {
        std::lock_guard lock(mutex_);
        if (auto it = pending_.find(rid); it != pending_.end()) g_cancellable_cancel(it->second->cancellable);
        return respond(nlohmann::json(nullptr));
      }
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

 private:
  CommandResult start(const nlohmann::json& args, const ResolvedScope& scope) {
    const auto& config = args.at("clientConfig");
    auto fetch = std::make_shared<PendingFetch>();
    std::string url = config.at("url").get<std::string>();
    auto allowed = UrlScope(scope).allowed_url(url);
    if (!allowed) return fail(url_not_allowed_message(url));
    fetch->url = *allowed;
    if (config.contains("method")) fetch->method = config["method"].get<std::string>();
    if (config.contains("headers") && config["headers"].is_array())
      for (const auto& h : config["headers"]) fetch->headers.emplace_back(h.at(0).get<std::string>(), h.at(1).get<std::string>());
    if (config.contains("data") && config["data"].is_array()) fetch->data = config["data"].get<Bytes>();
    std::lock_guard lock(mutex_);
    std::uint64_t rid = ++nextId_;
    pending_[rid] = fetch;
    return nlohmann::json(rid);
  }

  CommandResult send(std::uint64_t rid) {
    std::shared_ptr<PendingFetch> fetch;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(rid);
      if (it == pending_.end()) return fail("unknown request");
      fetch = it->second;
      pending_.erase(it);
    }
    SoupMessage* msg = soup_message_new(fetch->method.c_str(), fetch->url.c_str());
    if (!msg) return fail("invalid request URL: " + fetch->url);
    // A redirect could leave the scope: the caller sees it instead.
    soup_message_add_flags(msg, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(msg);
    for (const auto& [k, v] : fetch->headers) soup_message_headers_append(headers, k.c_str(), v.c_str());
    if (fetch->data) {
      GBytes* body = g_bytes_new(fetch->data->data(), fetch->data->size());
      soup_message_set_request_body_from_bytes(msg, nullptr, body);
      g_bytes_unref(body);
    }
    SoupSession* session = soup_session_new();
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read(session, msg, fetch->cancellable, &error);
    g_object_unref(session);
    if (!body) {
      std::string text = error ? error->message : "request failed";
      if (error) g_error_free(error);
      g_object_unref(msg);
      return fail(text);
    }
    nlohmann::json answerHeaders = nlohmann::json::array();
    SoupMessageHeadersIter iter;
    const char *name, *value;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(msg));
    while (soup_message_headers_iter_next(&iter, &name, &value)) answerHeaders.push_back({name, value});
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size));
    std::uint64_t bodyRid;
    {
      std::lock_guard lock(mutex_);
      bodyRid = ++nextId_;
      bodies_[bodyRid] = Bytes(data, data + size);
    }
    g_bytes_unref(body);
    nlohmann::json answer{{"status", soup_message_get_status(msg)},
                          {"statusText", soup_message_get_reason_phrase(msg) ? soup_message_get_reason_phrase(msg) : ""},
                          {"headers", answerHeaders},
                          {"url", fetch->url},
                          {"rid", bodyRid}};
    g_object_unref(msg);
    return answer;
  }

  CommandResult read_body(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = bodies_.find(rid);
    if (it == bodies_.end()) return fail("unknown response body");
    Bytes bytes = std::move(it->second);
    bodies_.erase(it);
    return bytes;
  }

  std::mutex mutex_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, std::shared_ptr<PendingFetch>> pending_;
  std::map<std::uint64_t, Bytes> bodies_;
};

}  // namespace

std::unique_ptr<Service> make_http_service() { return std::make_unique<HttpService>(); }

}  // namespace pigmora::shell
