#pragma once

#include <cstdint>

// A sample's pitch as the sampler takes it: the root key, and the fine tune in cents that the sampler
// applies when it plays the sample (positive raises the pitch). Auto-tune computes this, the Sample
// Header carries it, SFZ tune, SoundFont pitch correction and AIFF detune store it.
//
// A WAV smpl chunk stores the opposite: how far the sample lies above its MIDI unity note, as a
// fraction of a semitone in units of 1/2^32. Every conversion between the two goes through here.
struct SamplePitch {
    uint16_t rootKey = 0;
    double fineCents = 0.0;
};

// The smpl pitch fraction in cents, exact to the double (0 <= cents < 100).
double SmplFractionCents(uint32_t fraction);
// Cents (0 to 100) as the nearest smpl pitch fraction; 100 and above give the largest fraction.
uint32_t SmplFractionFromCents(double cents);

// A sample F cents above unity note U: root U and fine -F when F <= 50, else root U+1 and fine 100-F
// (the root stays U at key 127). F within one fraction step of a hundredth of a cent is that hundredth,
// however the file's writer rounded it. The root is the unity note's low 16 bits, as the list has always read
// it.
SamplePitch PitchFromSmpl(uint32_t unityNote, uint32_t pitchFraction);

// The same, for a file of ours that also names the root key it was written with: a smpl pitch is one
// number, and "key 60, fine +50" and "key 59, fine -50" are the same pitch. The root is taken when it
// lies within a semitone of that pitch (else the file was edited elsewhere, and the smpl chunk decides).
SamplePitch PitchFromSmpl(uint32_t unityNote, uint32_t pitchFraction, int writtenRootKey);

// The way back: the unity note and fraction of a sample that the sampler plays at `rootKey` after
// applying `fineCents`. Pitches below key 0 or above 127 + 99 cents are held to that range.
struct SmplPitchFields {
    uint32_t unityNote = 0;
    uint32_t pitchFraction = 0;
};
SmplPitchFields SmplFromPitch(int rootKey, double fineCents);

// The Sample Header's fine tune: the value the Fine cell shows (to the hundredth), to the nearest whole
// cent, halves away from zero, held to 16 bits; a value that is no number at all is 0.
int16_t HeaderFineCents(double cents);

// The Kn cell: cents in the sampler's steps of 150/128 cent, halves away from zero.
int32_t FineSteps(double cents);
