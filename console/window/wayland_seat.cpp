/*
 * Asks the Wayland compositor, over a short connection of its own, whether it announces a seat.
 * WaylandSeatOffered borrows the client library already in the process, listens to the registry
 * and waits one round trip, during which Global sets a flag in the caller's frame. A failure on
 * the way counts as a seat.
 */
#include "console/window/wayland_seat.hpp"

#include <cstring>

#include <dlfcn.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

namespace console {
namespace {

// The Wayland client library is SDL's: loaded already, and linked by nothing of ours.
struct Library {
  decltype(&wl_display_connect) connect = nullptr;
  decltype(&wl_display_disconnect) disconnect = nullptr;
  decltype(&wl_display_roundtrip) roundtrip = nullptr;
  decltype(&wl_proxy_marshal_flags) marshal = nullptr;
  decltype(&wl_proxy_get_version) version = nullptr;
  decltype(&wl_proxy_add_listener) addListener = nullptr;
  decltype(&wl_proxy_destroy) destroy = nullptr;
  const wl_interface* registryInterface = nullptr;

  bool Load() {
    // RTLD_NOLOAD yields a handle only if the library is already in the process; otherwise the
    // caller gives up and answers true.
    void* so = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (so == nullptr) return false;
    const auto take = [so](auto& to, const char* name) {
      to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(::dlsym(so, name));
      return to != nullptr;
    };
    return take(connect, "wl_display_connect") && take(disconnect, "wl_display_disconnect") &&
           take(roundtrip, "wl_display_roundtrip") && take(marshal, "wl_proxy_marshal_flags") &&
           take(version, "wl_proxy_get_version") && take(addListener, "wl_proxy_add_listener") &&
           take(destroy, "wl_proxy_destroy") && take(registryInterface, "wl_registry_interface");
  }
};

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}
// Ignores removals, but must exist: libwayland aborts on an event whose listener entry is null.
void GlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

bool WaylandSeatOffered() {
  Library wl;
  if (!wl.Load()) return true;
  wl_display* display = wl.connect(nullptr);
  if (display == nullptr) return true;
  auto* proxy = reinterpret_cast<wl_proxy*>(display);
  // The null holds the place of the new registry's id, which the library fills in itself.
  wl_proxy* registry = wl.marshal(proxy, WL_DISPLAY_GET_REGISTRY, wl.registryInterface,
                                  wl.version(proxy), 0, nullptr);
  bool seat = false;
  bool asked = false;
  static const wl_registry_listener listener = {Global, GlobalRemoved};
  // The compositor handles requests in order, so its globals have reached Global by the time the
  // round trip returns.
  if (registry != nullptr &&
      wl.addListener(
          registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
          &seat) == 0)
    asked = wl.roundtrip(display) >= 0;
  if (registry != nullptr) wl.destroy(registry);
  wl.disconnect(display);
  return seat || !asked;
}

}  // namespace console
