#pragma once

// The page's side of the web's sound, written in JavaScript (web/audio.js, linked with
// --js-library): the clips fetched and decoded by the browser, and the AudioWorklet that plays
// the mix. The mix itself is made here, on the page's one thread, a short block ahead of what the
// worklet plays: the worklet is sent each block over its message port, so that no shared memory
// (and no cross-origin isolation) is needed.

extern "C" {

// Fetches a clip's `file` from the served web/ (once: the page keeps the encoded bytes), decodes
// it and hands it to mb_audio_clip_room and mb_audio_clip_arrived (below), cut or padded to
// `frames`. A few decode at a time, in the order asked.
void mb_audio_fetch_clip(const char* name, const char* file, int frames);
// Fetches the encoded bytes of a clip's `file` ahead of its first decoding.
void mb_audio_keep_file(const char* file);
// Whether the mix is there to be asked for sound (mb_audio_render).
void mb_audio_mix_ready(int ready);
// Whether the worklet plays: 1 when it does, 2 while it is on its way (the device opening, or a
// page started without its tap waiting for a first touch), 0 once the page has no sound for good
// (Web Audio missing, or the audio device refused).
int mb_audio_state();
// After each frame: tops the worklet's queue up to what lasts until the next frame.
void mb_audio_pump();

// What the page calls (exported from the wasm): room for a clip's `frames` stereo frames, the
// clip having arrived whole, and the next `frames` stereo frames of the mix. Each returns where
// the samples lie in the wasm's memory; null when there is nothing to fill or play (a clip let
// go while it decoded). And, for the page's hooks, the clips held that have not arrived yet and
// the bytes of the clips' sound held now.
float* mb_audio_clip_room(const char* name, int frames);
// Whether mb_audio_clip_room would give room, without making it: asked before decoding.
int mb_audio_clip_awaited(const char* name, int frames);
void mb_audio_clip_arrived(const char* name);
float* mb_audio_render(int frames);
int mb_audio_clips_waiting();
double mb_audio_clip_bytes();
}
