/*
 * lbar: the location-based AR module, embedded in a host app through a C API.
 *
 * The module runs on a simulated phone that the host feeds: location fixes, the
 * gyroscope's attitude, taps, the app going to the background and back, the user's
 * answers to permission requests. The host talks to the module with messages (an
 * object, an operation, a text) and control words, and hears from it through
 * callbacks: its messages to the host, its log lines, the scenes it opens, and every
 * line of its event record (the lines of a run's events.jsonl).
 *
 * Time is simulated: nothing happens between calls. Inputs given between steps are
 * carried out at the start of the next frame, in the order given, as a phone hands a
 * frame the inputs that came since the last one.
 *
 * Errors: calls that can fail return LBAR_OK (0) or a negative LBAR_ERROR_* code, and
 * lbar_last_error() says what went wrong. lbar_create returns NULL on failure. No
 * call aborts the host process or lets a C++ exception out.
 *
 * Threads:
 *   - lbar_version, lbar_options_init and lbar_last_error may be called from any thread
 *     at any time; lbar_last_error reports the last failure of the calling thread.
 *   - A module may be used from any thread, but from one at a time: calls on the same
 *     module must not overlap. The host serialises them (its main thread, or a lock).
 *   - Callbacks run on the thread that called lbar_step or lbar_advance, during that
 *     call. From a callback the host may call lbar_send, lbar_control, the device
 *     inputs and the read-only calls on the same module (what it sends is carried out
 *     at the start of the next frame); lbar_step, lbar_advance and lbar_destroy fail
 *     there (lbar_destroy is ignored and noted in lbar_last_error).
 *   - The module keeps process-wide state, as an app on a phone does: one module per
 *     process at a time. lbar_create fails while another module exists.
 *
 * Texts are UTF-8 and NUL-terminated. Texts returned by the module stay valid until the
 * next call on the same module (copy them to keep them); texts passed to callbacks
 * only during the callback.
 */
#ifndef LBAR_LBAR_H
#define LBAR_LBAR_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define LBAR_API
#elif defined(__GNUC__)
#define LBAR_API __attribute__((visibility("default")))
#else
#define LBAR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define LBAR_VERSION_MAJOR 0
#define LBAR_VERSION_MINOR 1
#define LBAR_VERSION_PATCH 0

/* Return codes. */
#define LBAR_OK 0
#define LBAR_ERROR_ARGUMENT (-1) /* a NULL module or text, a number out of range */
#define LBAR_ERROR_STATE (-2)    /* not now: a step from a callback or after the quit, a second module */
#define LBAR_ERROR_INPUT (-3)    /* the content or data folder cannot be used */
#define LBAR_ERROR_NOT_FOUND (-4) /* no such setting, probe target or object */
#define LBAR_ERROR_INTERNAL (-5) /* the module failed; the message says how */

/* Log levels passed to the log callback. */
#define LBAR_LOG_INFO 0
#define LBAR_LOG_WARNING 1
#define LBAR_LOG_ERROR 2

typedef struct lbar_module lbar_module;

typedef struct lbar_options {
    /* Folder of scenes, templates and resources; NULL: the built-in content of the
       installation that holds the code, <prefix>/share/lbar/content beside the shared
       library's lib/ (or, linked statically, beside the program's bin/). */
    const char* content_dir;
    /* The app's data folder: settings.db and the module's files (photos). Created when
       missing; reuse it to keep progress, as a phone keeps it across restarts.
       Required. */
    const char* data_dir;
    uint64_t seed;          /* randomness; 1 */
    int frame_rate;         /* frames a simulated second, 1 to 1000; 60 */
    int screen_width;       /* pixels; 1080 */
    int screen_height;      /* pixels; 2340 */
    const char* locale;     /* the phone's culture, e.g. "de-DE"; "en-US" */
    const char* platform;   /* "android" or "iphone"; "android" */
    const char* start_scene; /* the scene opened first; "Start" */
    /* When set, every event line is also written to this file (events.jsonl). */
    const char* events_file;
} lbar_options;

/* "0.1.0". */
LBAR_API const char* lbar_version(void);

/* Fills in the defaults above (content_dir, data_dir and events_file NULL). */
LBAR_API void lbar_options_init(lbar_options* options);

/* Opens the content and the data folder, checks the content and opens the start
   scene at the first step. NULL on failure, with lbar_last_error(). */
LBAR_API lbar_module* lbar_create(const lbar_options* options);

/* Ends the module; its settings are saved. NULL is ignored. */
LBAR_API void lbar_destroy(lbar_module* module);

/* What the calling thread's last failing call said; "" when none failed. */
LBAR_API const char* lbar_last_error(void);

/* ---- Messages from the host ---------------------------------------------------- */

/* A message to a scene object by name, as a host's SendMessage: the object's
   components with that operation receive the text. */
LBAR_API int lbar_send(lbar_module* module, const char* object, const char* operation, const char* text);

/* A control word: "pause" (game time stops, frames go on), "resume", "unload", "quit". */
LBAR_API int lbar_control(lbar_module* module, const char* word);

/* ---- The device ----------------------------------------------------------------- */

/* A location fix, degrees (latitude -90..90, longitude -180..180). */
LBAR_API int lbar_set_location(lbar_module* module, double lat, double lon);

/* The gyroscope's attitude as a unit quaternion (x, y, z, w), as the phone reports it. */
LBAR_API int lbar_set_attitude(lbar_module* module, float x, float y, float z, float w);

/* A tap at screen pixels (origin bottom left, as the phone's touches and the UI). */
LBAR_API int lbar_tap(lbar_module* module, float x, float y);

/* The app goes to the background (1) or comes back (0). */
LBAR_API int lbar_set_paused(lbar_module* module, int paused);

/* How the user answers when the module asks for a permission: permission "location"
   or "camera"; reply "granted" (granted already), "grant" or "deny". */
LBAR_API int lbar_set_permission_reply(lbar_module* module, const char* permission, const char* reply);

/* ---- Time ------------------------------------------------------------------------ */

/* Runs that many frames (0 or more); stops early when the module quits. */
LBAR_API int lbar_step(lbar_module* module, int frames);

/* Runs the frames that start within the next `seconds` (0 to 86400) of simulated
   time; stops early when the module quits. */
LBAR_API int lbar_advance(lbar_module* module, double seconds);

/* Simulated seconds since the start, and the frames run; -1 for a NULL module. */
LBAR_API double lbar_time(lbar_module* module);
LBAR_API long long lbar_frame(lbar_module* module);

/* The open scene's name; "" before the first step, NULL for a NULL module. */
LBAR_API const char* lbar_active_scene(lbar_module* module);

/* The module asked to quit (1) or not (0); LBAR_ERROR_ARGUMENT for a NULL module. */
LBAR_API int lbar_quit_requested(lbar_module* module);

/* ---- Callbacks (NULL removes one) ------------------------------------------------ */

typedef void (*lbar_text_callback)(const char* text, void* user);
typedef void (*lbar_log_callback)(int level, const char* text, void* user);

/* Each message the module sends to the host. */
LBAR_API void lbar_on_host_message(lbar_module* module, lbar_text_callback callback, void* user);
/* Each log line, with its LBAR_LOG_* level. */
LBAR_API void lbar_on_log(lbar_module* module, lbar_log_callback callback, void* user);
/* Each scene the module opens, by name. */
LBAR_API void lbar_on_scene(lbar_module* module, lbar_text_callback callback, void* user);
/* Each line of the event record, a JSON object as in events.jsonl. */
LBAR_API void lbar_on_event(lbar_module* module, lbar_text_callback callback, void* user);

/* ---- Reading the module ---------------------------------------------------------- */

/* The settings store: LBAR_ERROR_NOT_FOUND when the key is missing or holds another
   type. A text is valid until the next call on the module. */
LBAR_API int lbar_get_int(lbar_module* module, const char* key, int64_t* value);
LBAR_API int lbar_get_float(lbar_module* module, const char* key, float* value);
LBAR_API int lbar_get_text(lbar_module* module, const char* key, const char** value);
/* The whole store as a JSON object {key: {"type": "int"|"float"|"text", "value": v}}. */
LBAR_API const char* lbar_settings_json(lbar_module* module);

/* A probe as JSON text: "@scene", "@settings", "@globals", "@time", "@location",
   "@device", "@ar", an object path ("Canvas/Panel", "#Type", "#Type/Child") or
   "PATH:Type". NULL when the target does not exist, with lbar_last_error(). */
LBAR_API const char* lbar_probe(lbar_module* module, const char* target);

#ifdef __cplusplus
}
#endif

#endif /* LBAR_LBAR_H */
