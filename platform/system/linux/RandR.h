// XRandR's screen resources where the server has the extension, nullptr where
// it has none. Asked first with XRRQueryExtension, which says nothing and
// asks the server once a connection (libXext keeps the answer): XRandR's
// requests print Xlib's "extension missing" lines on stderr, outside our
// messages.
//
// CRTCs' infos and pannings are asked for all at once and read as the answers
// come, through xcb on the same connection: one round trip to the server,
// not one a CRTC (a server may have sixteen, each asked again at every look).
#pragma once

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/randr.h>

#include <cstdlib>
#include <vector>

inline XRRScreenResources* CurrentScreenResources(Display* display, Window root) {
  int eventBase = 0;
  int errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase) == 0) return nullptr;
  return XRRGetScreenResourcesCurrent(display, root);
}

// `use(crtc, info)` for each CRTC of `resources` the server still has, in
// their order; `info` is Xlib's form (no possible outputs), good for the call.
template <class Use>
void ForEachCrtcInfo(Display* display, const XRRScreenResources* resources, Use use) {
  if (resources == nullptr) return;
  xcb_connection_t* connection = XGetXCBConnection(display);
  std::vector<xcb_randr_get_crtc_info_cookie_t> asked;
  for (int i = 0; i < resources->ncrtc; ++i) {
    asked.push_back(
        xcb_randr_get_crtc_info(connection, static_cast<xcb_randr_crtc_t>(resources->crtcs[i]),
                                static_cast<xcb_timestamp_t>(resources->configTimestamp)));
  }
  for (int i = 0; i < resources->ncrtc; ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_randr_get_crtc_info_reply_t* reply =
        xcb_randr_get_crtc_info_reply(connection, asked[static_cast<std::size_t>(i)], &error);
    std::free(error);  // a CRTC gone since the resources were read
    if (reply == nullptr) continue;
    const xcb_randr_output_t* first = xcb_randr_get_crtc_info_outputs(reply);
    std::vector<RROutput> outputs(first, first + xcb_randr_get_crtc_info_outputs_length(reply));
    XRRCrtcInfo info{};
    info.timestamp = reply->timestamp;
    info.x = reply->x;
    info.y = reply->y;
    info.width = reply->width;
    info.height = reply->height;
    info.mode = reply->mode;
    info.rotation = reply->rotation;
    info.rotations = reply->rotations;
    info.noutput = static_cast<int>(outputs.size());
    info.outputs = outputs.data();
    std::free(reply);
    use(resources->crtcs[i], info);
  }
}

// `use(crtc, panning)` for each CRTC of `resources` whose panning the server
// tells, in their order.
template <class Use>
void ForEachPanning(Display* display, const XRRScreenResources* resources, Use use) {
  if (resources == nullptr) return;
  xcb_connection_t* connection = XGetXCBConnection(display);
  std::vector<xcb_randr_get_panning_cookie_t> asked;
  for (int i = 0; i < resources->ncrtc; ++i) {
    asked.push_back(
        xcb_randr_get_panning(connection, static_cast<xcb_randr_crtc_t>(resources->crtcs[i])));
  }
  for (int i = 0; i < resources->ncrtc; ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_randr_get_panning_reply_t* reply =
        xcb_randr_get_panning_reply(connection, asked[static_cast<std::size_t>(i)], &error);
    std::free(error);
    if (reply == nullptr) continue;
    XRRPanning panning{};
    panning.timestamp = reply->timestamp;
    panning.left = reply->left;
    panning.top = reply->top;
    panning.width = reply->width;
    panning.height = reply->height;
    panning.track_left = reply->track_left;
    panning.track_top = reply->track_top;
    panning.track_width = reply->track_width;
    panning.track_height = reply->track_height;
    panning.border_left = reply->border_left;
    panning.border_top = reply->border_top;
    panning.border_right = reply->border_right;
    panning.border_bottom = reply->border_bottom;
    std::free(reply);
    use(resources->crtcs[i], panning);
  }
}
