#pragma once
// The one interface between the shell and the desktop it runs on: a window holding a web
// view, the system's URL handler, the page's position, a message dialog and file dialogs,
// background work, starting programs, snapshots, keeping the computer awake and the one-window
// rule.
// Each backend lives in its own folder (gtk/: GTK 4 + WebKitGTK 6.0). No toolkit type
// appears above this header.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_response.h"

namespace qv::platform {

struct Error {
  enum class Kind { failed, web_view_runtime_missing };
  Kind kind = Kind::failed;
  std::string message;
};

// One position reading, as the page's location watch receives it.
struct PositionFix {
  double latitude = 0, longitude = 0;  // degrees
  double accuracy = 0;                 // metres
  double speed = 0;                    // metres per second
  double heading = 0;                  // degrees clockwise from true north
};

// What happens to the page in the window.
enum class PageEvent {
  replaced,           // a new document took the old one's place (navigation, reload)
  loaded,             // the document has finished loading
  web_process_ended,  // the page's process ended (crash, out of memory); the page is gone
  closed,             // the window is closing
};

struct Modifiers {
  bool control = false, shift = false, alt = false;
};

// A key pressed in the window. `key` is the key's name in lower case as X11 names key symbols
// ("s", "print", "plus", "minus", "equal", "0", "kp_add", "kp_subtract", "kp_0"), as produced
// by the key with the modifiers applied.
struct KeyPress {
  std::string key;
  Modifiers modifiers;
};

struct WindowOptions {
  std::string title;                          // fixed; the page's document title never changes it
  int width = 0, height = 0;                  // initial inner size, logical pixels
  int min_width = 0, min_height = 0;          // the window cannot be made smaller
  std::string icon_name;                      // application icon, embedded in the executable
  std::string user_agent;                     // replaces the web view's own
  std::filesystem::path data_dir;             // profile: storage, databases, cache; must exist
  bool autoplay_without_gesture = true;       // page may start sound on its own
  std::string start_script;                   // runs in every page before the page's scripts
  std::vector<std::string> message_channels;  // names of the page's channels to the shell
  std::string asset_scheme;                   // requests to <scheme>:// go to on_asset_request
  std::string start_address;                  // first page

  std::function<HttpResponse(const std::string& address)> on_asset_request;
  // Asked before every navigation; false cancels it and the page stays as it was.
  std::function<bool(const std::string& address)> on_navigation;
  // Told of every request for a new window (target "_blank", window.open); always refused.
  std::function<void(const std::string& address)> on_new_window;
  // A message on one of `message_channels`; `page_address` is the address of the sending page.
  std::function<void(const std::string& channel, const std::string& page_address, const std::string& message)>
      on_message;
  // Told of what happens to the page; `page_address` is the window's address at that moment.
  std::function<void(PageEvent event, const std::string& page_address)> on_page_event;
  // Asked for every key pressed in the window before the page sees it; true takes the key away
  // from the page.
  std::function<bool(const KeyPress& key)> on_key;
  // Asked for every turn of the mouse wheel over the page; `notches` is positive towards the
  // user (scrolling down). True takes the turn away from the page.
  std::function<bool(int notches, const Modifiers& modifiers)> on_wheel;
  // Asked when the page at `page_address` wants the user's position; false refuses it.
  std::function<bool(const std::string& page_address)> on_position_request;
  // Where the page's positions come from: empty for the system's location service; otherwise
  // asked for the current position about once a second while the page watches it.
  std::function<PositionFix()> position_source;
};

struct MessageDialog {
  std::string title;
  std::string text;       // main instruction
  std::string details;    // paragraph below it, may contain the link text
  std::string link_text;  // shown as a link inside `details`; empty for none
  std::string link_address;
};

// A file dialog of the window. The filter offers only files matching one of `patterns` ("*.gpx")
// under `filter_name` ("GPX-Dateien"); without patterns every file is offered.
struct FileDialog {
  std::string title;
  std::string suggested_name;  // the save dialog's proposed file name; empty for none
  std::string filter_name;
  std::vector<std::string> patterns;
};

// The path the user chose in a file dialog, or nothing when the dialog was cancelled.
using FileChoice = std::function<void(std::optional<std::filesystem::path> path)>;

// The web-view runtime the backend needs, as named to the user when it is missing.
struct RuntimeInfo {
  std::string name;
  std::string download_address;
};

// What claim_folder found.
struct FolderClaim {
  enum class Kind { owned, handed_over, refused };
  Kind kind = Kind::owned;
  std::string reason;  // refused: why, in English
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual RuntimeInfo web_view_runtime() = 0;

  // Starts the event loop and calls `setup` once it can create windows. When `setup`
  // returns false the loop ends at once and no window stays. Returns when the loop has
  // ended: nothing on a normal end (last window closed), the reason when the event loop
  // itself could not be started.
  virtual std::optional<Error> run(const std::function<bool()>& setup) = 0;

  virtual std::optional<Error> create_window(const WindowOptions& options) = 0;

  // The folder under which applications keep their data for this user.
  virtual std::filesystem::path user_data_root() = 0;

  // Hands an address to the system's default handler; false when it could not.
  virtual bool open_with_system(const std::string& address) = 0;

  // Shows a modal error dialog and returns when it is dismissed. Its link goes to
  // open_with_system.
  virtual void show_message_dialog(const MessageDialog& dialog) = 0;

  // Runs `task` on a worker thread and returns at once. Nobody waits for the task: when the
  // event loop ends the process ends, whatever the task is doing.
  virtual void run_in_background(std::function<void()> task) = 0;

  // Callable from any thread. On the event loop's thread: closes every window (releasing the
  // web view and what it holds), then calls `then` while the loop still runs. When `then`
  // returns the loop ends, as no window is left. Does nothing once the loop has ended.
  virtual void close_windows_then(std::function<void()> then) = 0;

  // Starts `program` (an absolute path) with `arguments` as a process of its own that outlives
  // this one; false when it could not be started.
  virtual bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;

  // The operations below act on the window made by create_window and do nothing without one.
  // All of them are called on the event loop's thread.

  // Takes a picture of the web view's visible content and calls `done` on the event loop's
  // thread with it as PNG bytes, or with nothing when no picture could be taken.
  virtual void snapshot(std::function<void(std::optional<std::string> png)> done) = 0;

  // Raises the window event `name` in the page shown right now: a plain Event, or with
  // `detail_json` (a JSON text) a CustomEvent whose `detail` is that value.
  virtual void raise_page_event(const std::string& name, const std::string& detail_json = "") = 0;

  // Runs `script` in the page shown right now, in the page's own world, and does not wait for it.
  virtual void run_page_script(const std::string& script) = 0;

  // Show a dialog modal to the window for a file to write or to read and return at once; `done`
  // is called on the event loop's thread when it is answered, with nothing when it was cancelled
  // (or could not be shown).
  virtual void choose_file_to_save(const FileDialog& dialog, FileChoice done) = 0;
  virtual void choose_file_to_open(const FileDialog& dialog, FileChoice done) = 0;

  // Sets the page's zoom: 1 is 100 %.
  virtual void set_page_zoom(double level) = 0;

  // Asks the desktop not to blank the screen nor suspend the computer, naming `reason`, until
  // allow_sleep. False when the desktop offers no way to ask.
  virtual bool keep_awake(const std::string& reason) = 0;
  virtual void allow_sleep() = 0;

  // Brings the window to the front.
  virtual void present_window() = 0;

  // The user's pictures folder (exists or not).
  virtual std::filesystem::path pictures_folder() = 0;

  // Writes `bytes` to a new file in the folder `folder` (a single name) of the pictures folder,
  // creating either folder when it is missing. The file takes the first of name(1), name(2), …
  // that is free there. Nothing is written through a link or a folder that another user could
  // have put there, and no existing file is opened. On failure the error's message is a German
  // sentence for the error stream.
  virtual std::optional<Error> save_picture(const std::string& folder, const std::function<std::string(int n)>& name,
                                            std::string_view bytes) = 0;

  // Shuts every other user of the computer out of `folder` (an existing folder) and all below
  // it, what is there already included. The reason when it could not.
  virtual std::optional<Error> keep_private(const std::filesystem::path& folder) = 0;

  // Makes this process the one that owns `folder` (an existing folder) for as long as it runs.
  // `owned` when it does; `handed_over` when another process owns it already and was asked to
  // call its `on_second_start` on its event loop's thread; `refused` when neither could be had,
  // the folder's lock or the owner that holds it, with the reason.
  virtual FolderClaim claim_folder(const std::filesystem::path& folder, std::function<void()> on_second_start) = 0;
};

}  // namespace qv::platform
