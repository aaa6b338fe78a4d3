// The player engine's library (libmpv) is loaded when the first player starts, not with the
// program: with the two hundred libraries it depends on, it would add ~140 ms to every start,
// before the window can paint. The functions below stand in for the library's own, which is
// why the program is not linked with it: the rest of the media layer calls the engine as
// declared in its headers.

#include "platform/media/engine/EngineLibrary.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <QEvent>
#include <QLibrary>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace {

// The functions of the engine that the media layer uses.
// clang-format off
#define EFIR_ENGINE_FUNCTIONS(X)                                                       \
  X(mpv_create) X(mpv_initialize) X(mpv_terminate_destroy) X(mpv_set_option_string)   \
  X(mpv_command) X(mpv_command_async) X(mpv_set_property_async) X(mpv_get_property_async) \
  X(mpv_observe_property) X(mpv_unobserve_property) X(mpv_wait_event)                \
  X(mpv_set_wakeup_callback) X(mpv_render_context_create) X(mpv_render_context_get_info) \
  X(mpv_render_context_set_update_callback) X(mpv_render_context_update)             \
  X(mpv_render_context_render) X(mpv_render_context_free) X(mpv_render_context_report_swap) \
  X(mpv_hook_add) X(mpv_hook_continue) X(mpv_request_log_messages) \
  X(mpv_stream_cb_add_ro)
// clang-format on

struct EngineFunctions {
// The argument is a function's name, which cannot stand in parentheses.
#define EFIR_ENGINE_POINTER(name) \
  decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  EFIR_ENGINE_FUNCTIONS(EFIR_ENGINE_POINTER)
#undef EFIR_ENGINE_POINTER
};

std::optional<EngineFunctions> LoadEngine() {
  // The library's major version follows its interface's, which the headers give.
  QLibrary library(QStringLiteral("mpv"), MPV_CLIENT_API_VERSION >> 16);
  if (!library.load()) return std::nullopt;
  EngineFunctions functions;
  bool complete = true;
#define EFIR_ENGINE_RESOLVE(name)                                                      \
  functions.name = reinterpret_cast<decltype(functions.name)>(library.resolve(#name)); \
  complete = complete && functions.name;
  EFIR_ENGINE_FUNCTIONS(EFIR_ENGINE_RESOLVE)
#undef EFIR_ENGINE_RESOLVE
  // The library stays loaded for the rest of the run.
  return complete ? std::optional(functions) : std::nullopt;
}

// Null when the library or one of its functions cannot be had.
const EngineFunctions* Engine() {
  static const std::optional<EngineFunctions> functions = LoadEngine();
  return functions ? &*functions : nullptr;
}

}  // namespace

EngineLibraryPreload::EngineLibraryPreload(QWidget* window) { window->installEventFilter(this); }

EngineLibraryPreload::~EngineLibraryPreload() {
  if (thread_.joinable()) thread_.join();
}

bool EngineLibraryPreload::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    watched->removeEventFilter(this);
    // Once the paint is over and on the screen.
    QTimer::singleShot(0, this, &EngineLibraryPreload::Start);
  }
  return false;
}

void EngineLibraryPreload::Start() {
  if (!thread_.joinable()) thread_ = std::thread([] { Engine(); });
}

// Every other function takes a handle, which only a loaded engine can have given.
mpv_handle* mpv_create() { return Engine() ? Engine()->mpv_create() : nullptr; }

int mpv_initialize(mpv_handle* ctx) { return Engine()->mpv_initialize(ctx); }

void mpv_terminate_destroy(mpv_handle* ctx) { Engine()->mpv_terminate_destroy(ctx); }

int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data) {
  return Engine()->mpv_set_option_string(ctx, name, data);
}

int mpv_command(mpv_handle* ctx, const char** args) { return Engine()->mpv_command(ctx, args); }

int mpv_command_async(mpv_handle* ctx, uint64_t reply_userdata, const char** args) {
  return Engine()->mpv_command_async(ctx, reply_userdata, args);
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name,
                           mpv_format format, void* data) {
  return Engine()->mpv_set_property_async(ctx, reply_userdata, name, format, data);
}

int mpv_get_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name,
                           mpv_format format) {
  return Engine()->mpv_get_property_async(ctx, reply_userdata, name, format);
}

int mpv_observe_property(mpv_handle* mpv, uint64_t reply_userdata, const char* name,
                         mpv_format format) {
  return Engine()->mpv_observe_property(mpv, reply_userdata, name, format);
}

int mpv_unobserve_property(mpv_handle* mpv, uint64_t registered_reply_userdata) {
  return Engine()->mpv_unobserve_property(mpv, registered_reply_userdata);
}

mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout) {
  return Engine()->mpv_wait_event(ctx, timeout);
}

void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d) {
  Engine()->mpv_set_wakeup_callback(ctx, cb, d);
}

int mpv_hook_add(mpv_handle* ctx, uint64_t reply_userdata, const char* name, int priority) {
  return Engine()->mpv_hook_add(ctx, reply_userdata, name, priority);
}

int mpv_hook_continue(mpv_handle* ctx, uint64_t id) { return Engine()->mpv_hook_continue(ctx, id); }

int mpv_request_log_messages(mpv_handle* ctx, const char* min_level) {
  return Engine()->mpv_request_log_messages(ctx, min_level);
}

int mpv_render_context_create(mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params) {
  return Engine()->mpv_render_context_create(res, mpv, params);
}

int mpv_render_context_get_info(mpv_render_context* ctx, mpv_render_param param) {
  return Engine()->mpv_render_context_get_info(ctx, param);
}

void mpv_render_context_set_update_callback(mpv_render_context* ctx, mpv_render_update_fn callback,
                                            void* callback_ctx) {
  Engine()->mpv_render_context_set_update_callback(ctx, callback, callback_ctx);
}

uint64_t mpv_render_context_update(mpv_render_context* ctx) {
  return Engine()->mpv_render_context_update(ctx);
}

int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params) {
  return Engine()->mpv_render_context_render(ctx, params);
}

void mpv_render_context_free(mpv_render_context* ctx) { Engine()->mpv_render_context_free(ctx); }

void mpv_render_context_report_swap(mpv_render_context* ctx) {
  Engine()->mpv_render_context_report_swap(ctx);
}

int mpv_stream_cb_add_ro(mpv_handle* ctx, const char* protocol, void* user_data,
                         mpv_stream_cb_open_ro_fn open_fn) {
  return Engine()->mpv_stream_cb_add_ro(ctx, protocol, user_data, open_fn);
}
