"""What the photo reader's fitting scripts (scripts/fit-*.py) and its benchmark
(bench/photo/measure.py) share, a submodule each:
  rings        ring colours and the values they mark, as the engine reads them
  tsv          tables with a header line (labels.tsv, saved readings)
  boxes        detect/'s labelled boxes, and how far a box found overlaps one
  probe        the probe program run on photos, its output as records
  readings     the benchmark's readings, saved and loaded
  calibration  the calibration's fit and its threshold (numpy, sklearn)
  paints       textbook paints, bodies and lights
  margins      close crops set on a margin (OpenCV)
  onnx_file    a fitted network written as the reader takes it (torch)
  ringstrip    the strip along a part the ring reader reads (numpy, OpenCV)
  ringsamples  every labelled part the ring reader is fitted on, and the value folds (numpy, OpenCV)
The others need the standard library only (probe.strips numpy and OpenCV)."""
