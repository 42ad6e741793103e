#pragma once
#include "platform/lazyLibrary.h"

#include <alsa/asoundlib.h>

// ALSA, loaded when the sound cards are first asked about or the light path
// falls back on a card because no sound server answers: on a desktop with a
// server, most runs never need it.
#define DQ_ALSA_FUNCTIONS(X) \
    X(snd_strerror) X(snd_card_next) \
    X(snd_ctl_open) X(snd_ctl_close) X(snd_ctl_pcm_next_device) X(snd_ctl_pcm_info) \
    X(snd_ctl_card_info) X(snd_ctl_card_info_malloc) X(snd_ctl_card_info_free) X(snd_ctl_card_info_get_name) \
    X(snd_pcm_info_malloc) X(snd_pcm_info_free) X(snd_pcm_info_set_device) X(snd_pcm_info_set_subdevice) \
    X(snd_pcm_info_set_stream) X(snd_pcm_info_get_name) \
    X(snd_pcm_open) X(snd_pcm_close) X(snd_pcm_set_params) X(snd_pcm_prepare) X(snd_pcm_start) X(snd_pcm_drop) \
    X(snd_pcm_writei) X(snd_pcm_recover) X(snd_pcm_state) X(snd_pcm_delay) \
    X(snd_pcm_hw_params_malloc) X(snd_pcm_hw_params_free) X(snd_pcm_hw_params_any) \
    X(snd_pcm_hw_params_get_channels_max) X(snd_pcm_hw_params_test_rate) X(snd_pcm_hw_params_test_format) \
    X(snd_pcm_hw_params_test_channels) \
    X(snd_mixer_open) X(snd_mixer_close) X(snd_mixer_attach) X(snd_mixer_selem_register) X(snd_mixer_load) \
    X(snd_mixer_first_elem) X(snd_mixer_elem_next) X(snd_mixer_selem_is_active) \
    X(snd_mixer_selem_has_playback_volume) X(snd_mixer_selem_is_playback_mono)

struct AlsaLibrary {
    DQ_LIBRARY_TABLE(DQ_ALSA_FUNCTIONS)
};

// ALSA with every function found, or nullptr with the reason.
const AlsaLibrary *alsaLibrary(QString &reason);
