#include "render/kept_frame.h"

#include "cpu/memory.h"

#include <bit>

namespace morlaine {

namespace {

constexpr size_t PlaneSize = static_cast<size_t>(GridSize) * GridSize;
// Indices of the faces at most: six per cell (split cells; quad strips need fewer).
constexpr size_t MaxFaceIndices = size_t(CellIndices) * MaxSegs * MaxSegs;

// The client arrays' memory, made by the first frame that can have it and overwritten by
// every frame computed into it: 12 MiB for each of the three attribute arrays, 24 MiB of
// face indices and 4 MiB of line indices at most, in huge pages where the system gives them
// (the lines of constant y step a whole column between points, and with small pages every
// step would miss the address cache). Pages are touched only as far as the frames reach.
class ClientArrays final : public FrameStorage {
public:
    bool Open(const FrameArrays & /*plan*/, FrameMemory &memory) override {
        if (positions_ == nullptr && !Take())
            return false;
        memory.Positions = positions_.get();
        memory.Colours = colours_.get();
        memory.Normals = normals_.get();
        memory.FaceIndices = faceIndices_.get();
        memory.YLineIndices = lineIndices_.get();
        return true;
    }
    bool Close() override { return true; }

private:
    template <class T> static cpu::AlignedArray<T> Array(size_t count) {
        return cpu::AlignedArrayOrNull<T>(count, cpu::HugePage, cpu::MemoryUse::ClientArrays);
    }
    // All five arrays, or none.
    bool Take() {
        positions_ = Array<float>(PlaneSize * 3);
        colours_ = Array<float>(PlaneSize * 3);
        normals_ = Array<float>(PlaneSize * 3);
        faceIndices_ = Array<uint32_t>(MaxFaceIndices);
        lineIndices_ = Array<uint32_t>(PlaneSize);
        if (positions_ != nullptr && colours_ != nullptr && normals_ != nullptr &&
            faceIndices_ != nullptr && lineIndices_ != nullptr)
            return true;
        positions_ = nullptr, colours_ = nullptr, normals_ = nullptr;
        faceIndices_ = nullptr, lineIndices_ = nullptr;
        return false;
    }

    cpu::AlignedArray<float> positions_, colours_, normals_;
    cpu::AlignedArray<uint32_t> faceIndices_, lineIndices_;
};

struct ClientFrame {
    ClientArrays Storage;
    KeptFrame Kept{Storage};
};

ClientFrame &TheClientFrame() {
    static ClientFrame client;
    return client;
}

} // namespace

FrameKey FrameKeyOf(const PlotState &plot, bool cells) {
    FrameKey k;
    k.HeightsGeneration = plot.HeightsGeneration;
    k.Xmin = plot.Xmin, k.Xmax = plot.Xmax, k.Ymin = plot.Ymin, k.Ymax = plot.Ymax;
    k.Zmin = plot.Zmin, k.Zmax = plot.Zmax, k.Zscale = plot.Zscale;
    k.Xsegs = plot.Xsegs, k.Ysegs = plot.Ysegs;
    k.Cells = cells, k.Faces = plot.ShowFaces, k.Wires = plot.ShowWires;
    k.Colours = plot.ColourBands, k.Normals = plot.Lighting;
    return k;
}

bool SameFrame(const FrameKey &a, const FrameKey &b) {
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    return a.HeightsGeneration != 0 && a.HeightsGeneration == b.HeightsGeneration &&
           bits(a.Xmin) == bits(b.Xmin) && bits(a.Xmax) == bits(b.Xmax) &&
           bits(a.Ymin) == bits(b.Ymin) && bits(a.Ymax) == bits(b.Ymax) &&
           bits(a.Zmin) == bits(b.Zmin) && bits(a.Zmax) == bits(b.Zmax) &&
           bits(a.Zscale) == bits(b.Zscale) && a.Xsegs == b.Xsegs && a.Ysegs == b.Ysegs &&
           a.Cells == b.Cells && a.Faces == b.Faces && a.Wires == b.Wires &&
           a.Colours == b.Colours && a.Normals == b.Normals;
}

const FrameArrays *KeptFrame::Take(const PlotState &plot, bool cells) {
    const FrameKey key = FrameKeyOf(plot, cells);
    if (held_ && SameFrame(key_, key))
        return &frame_;
    FrameArrays f = PlanFrameArrays(plot, cells);
    if (f.Vertices == 0) {
        empty_ = f;
        return &empty_;
    }
    held_ = false;
    FrameMemory memory;
    memory.KeepStripIndices = f.Faces && !cells && strips_.Holds(plot);
    memory.KeepLineIndices = f.Wires && lines_.Holds(plot);
    // Every list the frame does not keep is written anew or given up.
    strips_ = memory.KeepStripIndices ? strips_ : IndexListCounts{};
    lines_ = memory.KeepLineIndices ? lines_ : IndexListCounts{};
    if (!storage_->Open(f, memory)) {
        Forget();
        return nullptr;
    }
    const bool filled = FillFrameArrays(plot, f, memory);
    if (!storage_->Close() || !filled) {
        Forget();
        return nullptr;
    }
    if (f.Faces && !cells)
        strips_ = {true, plot.Xsegs, plot.Ysegs};
    if (f.Wires)
        lines_ = {true, plot.Xsegs, plot.Ysegs};
    held_ = true, key_ = key, frame_ = f;
    return &frame_;
}

void KeptFrame::Forget() {
    held_ = false;
    strips_ = {}, lines_ = {};
}

FrameToSubmit TakeFrame(const PlotState &plot, FrameMethod method, KeptFrame *buffers) {
    const bool cells = method == FrameMethod::Cells;
    FrameToSubmit frame;
    if (buffers != nullptr) {
        if (const FrameArrays *f = buffers->Take(plot, cells)) {
            frame.Arrays = *f, frame.InBuffers = true;
            return frame;
        }
    }
    if (const FrameArrays *f = TheClientFrame().Kept.Take(plot, cells))
        frame.Arrays = *f;
    else
        frame.OutOfMemory = true;
    return frame;
}

FrameArrays ComputeFrameArrays(const PlotState &plot, bool cells) {
    KeptFrame &kept = TheClientFrame().Kept;
    kept.Forget();
    const FrameArrays *f = kept.Take(plot, cells);
    return f != nullptr ? *f : FrameArrays{};
}

} // namespace morlaine
