"""The series folds every fitting script deals its photos into. A series is the shots of one part or
scene, named by what comes before "_-" or ".rf." in a file's name; the series, not the photos, are
dealt into 5 folds by their name's MD5, so that no fold sees another's part. Fold 0 is measured on
only, fold 1 chooses thresholds, folds 2-4 are fitted on."""
import hashlib

FOLDS = 5


def series(name):
    return name.split("_-")[0] if "_-" in name else name.rsplit(".rf.", 1)[0]


def fold(name):
    return int(hashlib.md5(series(name).encode()).hexdigest(), 16) % FOLDS
