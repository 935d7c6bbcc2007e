"""A fitted network written as the reader takes it: an ONNX file, or for a
name ending .inc the C++ text of its bytes that the reader builds in."""
import io

import torch


def write(net, example, input_name, output_name, path, script, what):
    """Exports net (run on example) and writes it to path; returns its size in bytes."""
    buffer = io.BytesIO()
    torch.onnx.export(net, example, buffer, input_names=[input_name], output_names=[output_name],
                      opset_version=11, do_constant_folding=True)
    data = buffer.getvalue()
    if path.endswith(".inc"):
        with open(path, "w") as out:
            out.write(f"// Made by scripts/{script} from the development photos; do not edit.\n")
            out.write(f"// The {what} (ONNX), {len(data)} bytes.\n")
            for i in range(0, len(data), 20):
                out.write("".join(f"{b},".rjust(4) for b in data[i:i + 20]) + "\n")
    else:
        with open(path, "wb") as out:
            out.write(data)
    return len(data)
