"""Tables with a header line, tab-separated: the photo sets' labels.tsv and the benchmark's readings."""


def read(path):
    """The rows as dicts keyed by the header; blank lines are skipped."""
    with open(path, encoding="utf-8") as f:
        head = f.readline().rstrip("\n").split("\t")
        return [dict(zip(head, line.rstrip("\n").split("\t"))) for line in f if line.strip()]


def write(path, head, rows):
    """rows: sequences of fields in the order of head."""
    with open(path, "w", encoding="utf-8") as out:
        for fields in [head, *rows]:
            out.write("\t".join(str(v) for v in fields) + "\n")
