// The kept frame: a frame's arrays held in a storage and drawn again while everything they
// are computed from stays, so that a frame that only the camera or the viewport changed
// computes nothing. One rule for every storage: the buffer objects of the context
// (render/frame_submission.cpp) and the client arrays' memory (here).
//
// A frame whose key (FrameKey) is that of the frame held is the frame held. Any other frame
// is planned and computed afresh into memory its storage gives; the index lists that depend
// only on the grid counts (the strips' faces, the lines of constant y) are left as they are
// when the storage holds them for the frame's counts already, and an index list the frame
// does not write is no longer held. A storage that cannot be had holds nothing afterwards.
// No OpenGL here: a storage that is OpenGL maps and unmaps its memory itself.
#pragma once

#include "render/frame_arrays.h"

#include <cstdint>

namespace morlaine {

// Everything a frame's arrays are computed from: the heights (by their generation), the
// ranges, the clamp and the scale, the counts, the faces' method and the flags that decide
// what is sent. Frames of the same key have the same arrays, bit for bit; a key whose
// heights generation is 0 (heights of unknown origin) is the same as no other.
struct FrameKey {
    uint64_t HeightsGeneration = 0;
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0, Zscale = 0;
    int32_t Xsegs = 0, Ysegs = 0;
    bool Cells = false, Faces = false, Wires = false, Colours = false, Normals = false;
};
FrameKey FrameKeyOf(const PlotState &plot, bool cells);
// The values compared by their bits: a NaN bound is the same as itself, -0 differs from 0.
bool SameFrame(const FrameKey &a, const FrameKey &b);

// Where a kept frame's arrays are stored.
class FrameStorage {
public:
    // Memory for a planned frame's arrays (FrameMemory). memory's Keep flags come set for
    // the index lists the kept frame holds for the frame's counts; the storage clears a flag
    // when it does not hold that list. False when the memory cannot be had: the storage
    // holds nothing then.
    virtual bool Open(const FrameArrays &plan, FrameMemory &memory) = 0;
    // The arrays are written. False when the storage lost them meanwhile: it holds nothing.
    virtual bool Close() = 0;

protected:
    FrameStorage() = default;
    FrameStorage(const FrameStorage &) = default;
    FrameStorage &operator=(const FrameStorage &) = default;
    ~FrameStorage() = default;
};

// The frame one storage holds, and whether a frame can draw it again.
class KeptFrame {
public:
    explicit KeptFrame(FrameStorage &storage) : storage_(&storage) {}

    // The frame of the plot with split cells for faces (cells) or quad strips: the frame
    // held when its key is the plot's, else computed afresh into the storage (the rule
    // above). A frame without a vertex (neither faces nor wires) is planned only and
    // changes nothing held. Null when the storage cannot be had; nothing is held then.
    // The arrays stay valid until the next call or Forget.
    const FrameArrays *Take(const PlotState &plot, bool cells);

    // Nothing held: the storage's memory is new or was overwritten.
    void Forget();

private:
    // The grid counts an index list was written for.
    struct IndexListCounts {
        bool Held = false;
        int32_t Xsegs = 0, Ysegs = 0;
        bool Holds(const PlotState &plot) const {
            return Held && Xsegs == plot.Xsegs && Ysegs == plot.Ysegs;
        }
    };

    FrameStorage *storage_;
    bool held_ = false;
    FrameKey key_;
    FrameArrays frame_;
    // The plan of the last frame without a vertex, which holds nothing.
    FrameArrays empty_;
    IndexListCounts strips_, lines_;
};

// A frame for the submission (render/frame_submission.h).
struct FrameToSubmit {
    // The frame's arrays; without a vertex, the frame is its start alone (the clear).
    FrameArrays Arrays;
    // Whether the arrays are in the context's buffers (their pointers are then offsets in
    // them), else in memory.
    bool InBuffers = false;
    // Neither storage could be had: the frame is its start alone.
    bool OutOfMemory = false;
};

// The frame the plot asks for (method not FrameMethod::None), kept in the context's buffers
// when they are given (not null) and can be had, else in the client arrays' memory; the
// clear alone, OutOfMemory, when neither can be had (the next frame asks again).
FrameToSubmit TakeFrame(const PlotState &plot, FrameMethod method, KeptFrame *buffers);

// Plans and computes the frame into the client arrays' memory, whatever that holds (about
// 64 MiB for the largest grid, made on first use and touched only as far as the frames
// reach); the arrays stay valid until the next frame there. A frame without a vertex when
// the memory cannot be had.
FrameArrays ComputeFrameArrays(const PlotState &plot, bool cells);

} // namespace morlaine
