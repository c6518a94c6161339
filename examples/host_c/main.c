/*
 * A host app in C99 that embeds lbar through its C API: it opens the built-in
 * content with a fresh data folder, sends the messages a host sends to start the
 * geyser's tour in demo mode, taps Play, and checks what the module told it.
 *
 *   host_c [CONTENT_DIR]
 *
 * Without CONTENT_DIR the module finds the content installed beside the library.
 * Exits 0 when the tour went as expected, 1 when something was missing.
 */
#define _XOPEN_SOURCE 700

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <lbar/lbar.h>

#define MAX_SEEN 32
#define TEXT_SIZE 256

/* What the module told the host, through the callbacks. */
typedef struct heard {
    char scenes[MAX_SEEN][TEXT_SIZE];
    int scene_count;
    char messages[MAX_SEEN][TEXT_SIZE];
    int message_count;
    int errors;
} heard;

static void keep(char list[][TEXT_SIZE], int* count, const char* text) {
    if (*count == MAX_SEEN) return;
    snprintf(list[*count], TEXT_SIZE, "%s", text);
    ++*count;
}

static void on_scene(const char* name, void* user) {
    heard* h = user;
    keep(h->scenes, &h->scene_count, name);
}

static void on_host_message(const char* text, void* user) {
    heard* h = user;
    keep(h->messages, &h->message_count, text);
}

static void on_log(int level, const char* text, void* user) {
    heard* h = user;
    if (level == LBAR_LOG_ERROR) {
        ++h->errors;
        fprintf(stderr, "host_c: module error: %s\n", text);
    }
}

static int contains(char list[][TEXT_SIZE], int count, const char* text) {
    int i;
    for (i = 0; i < count; ++i)
        if (strcmp(list[i], text) == 0) return 1;
    return 0;
}

static int remove_entry(const char* path, const struct stat* st, int flag, struct FTW* ftw) {
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

/* A failed call: lbar_last_error() names the call and says why. */
static int failed(int rc) {
    if (rc == LBAR_OK) return 0;
    fprintf(stderr, "host_c: %s (%d)\n", lbar_last_error(), rc);
    return 1;
}

/* The tour: the host's messages at the times a phone app sends them. */
static int run_tour(lbar_module* m) {
    int bad = 0;
    bad |= failed(lbar_send(m, "ARManager", "SetUseAsynch", "1"));
    bad |= failed(lbar_advance(m, 0.1));
    bad |= failed(lbar_send(m, "ARManager", "SetDemoMode", "1"));
    bad |= failed(lbar_send(m, "ARManager", "SetInRangeOn", "25.5"));
    bad |= failed(lbar_advance(m, 0.1));
    bad |= failed(lbar_send(m, "ARManager", "StartAR", "StartContinue"));
    bad |= failed(lbar_advance(m, 0.3));
    bad |= failed(lbar_send(m, "ARManager", "StartAR", "P16TaruvaleGeyser"));
    bad |= failed(lbar_advance(m, 1.0));
    /* The intro's Play button: centred, 200 px above the middle of a 1080 x 2340 screen. */
    bad |= failed(lbar_tap(m, 540.0f, 970.0f));
    bad |= failed(lbar_advance(m, 0.5));
    /* The scene's messenger hands a text back to the host: both directions work. */
    bad |= failed(lbar_send(m, "ARManager", "SendToHost", "geyser tour open"));
    bad |= failed(lbar_advance(m, 0.5));
    return bad;
}

static int check(int ok, const char* what) {
    if (!ok) fprintf(stderr, "host_c: missing: %s\n", what);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    heard h;
    lbar_options options;
    lbar_module* m;
    char data_dir[TEXT_SIZE];
    const char* tmp = getenv("TMPDIR");
    const char* scene;
    int bad = 0;
    int i;

    memset(&h, 0, sizeof h);
    snprintf(data_dir, sizeof data_dir, "%s/lbar-host-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(data_dir)) {
        perror("host_c: mkdtemp");
        return 1;
    }

    lbar_options_init(&options);
    options.content_dir = argc > 1 ? argv[1] : NULL;
    options.data_dir = data_dir;
    m = lbar_create(&options);
    if (!m) {
        fprintf(stderr, "host_c: %s\n", lbar_last_error());
        nftw(data_dir, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
        return 1;
    }
    lbar_on_scene(m, on_scene, &h);
    lbar_on_host_message(m, on_host_message, &h);
    lbar_on_log(m, on_log, &h);

    printf("lbar %s, data in %s\n", lbar_version(), data_dir);
    bad |= run_tour(m);
    scene = lbar_active_scene(m);

    printf("scenes:");
    for (i = 0; i < h.scene_count; ++i) printf(" %s", h.scenes[i]);
    printf("\nhost messages:");
    for (i = 0; i < h.message_count; ++i) printf(" \"%s\"", h.messages[i]);
    printf("\nended in %s after %lld frames, %.2f s\n", scene, lbar_frame(m), lbar_time(m));

    bad |= check(contains(h.scenes, h.scene_count, "StartContinue"), "scene StartContinue");
    bad |= check(contains(h.scenes, h.scene_count, "IntroLBARScene"), "scene IntroLBARScene");
    bad |= check(strcmp(scene, "P16TaruvaleGeyser") == 0, "the geyser's scene at the end");
    bad |= check(h.message_count == 1 && strcmp(h.messages[0], "geyser tour open") == 0,
                 "the host message \"geyser tour open\"");
    bad |= check(h.errors == 0, "a run without module errors");

    lbar_destroy(m);
    nftw(data_dir, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    printf("%s\n", bad ? "host_c: FAILED" : "host_c: ok");
    return bad ? 1 : 0;
}
