"""What a frame must look like wherever it is shown: the 800x600 picture fitted
into an area of a screenshot (scaled to its size), black around it.

picture_problems(shot, area) lists what is wrong, or nothing:
  - outside the area (give or take the pixel at its edge), only black;
  - no white anywhere (a host's or a compositor's background showing through);
  - every grid line (every 40 picture pixels, 19 down, 14 across) where the
    scale puts it: its brightness centred within a pixel of its place, so the
    lines are evenly spaced;
  - ten balls, as ten patches of one strong colour;
  - the red credit in the bottom right-hand corner.
Balls pass over lines and each other: callers look at several frames.
"""

PICTURE = (800, 600)
SPACING = 40


def fitted_area(width, height):
    """Where an 800x600 picture shows in a width x height window: as large as
    fits, its shape kept, centred."""
    if width * PICTURE[1] <= height * PICTURE[0]:
        w, h = width, width * PICTURE[1] // PICTURE[0]
    else:
        w, h = height * PICTURE[0] // PICTURE[1], height
    return ((width - w) // 2, (height - h) // 2, w, h)


def _ball(c):
    k = max(range(3), key=lambda i: c[i])
    return k if c[k] > 120 and sum(c) - c[k] < 60 else None


def _credit_ink(c):
    return c[0] > 120 and c[1] < 60 and c[2] < 60


def _grey(c):
    return c[0] == c[1] == c[2]


def _line_centre(pixels):
    """Brightness-weighted centre of a run of grey pixels, or None where a
    ball or anything else coloured crosses it."""
    total = weighted = 0.0
    for position, c in pixels:
        if not _grey(c):
            return None
        total += c[0]
        weighted += c[0] * (position + 0.5)
    return weighted / total if total else None


def _lines_misplaced(shot, area, across):
    """Grid lines of one direction that show nowhere they should."""
    x0, y0, w, h = area
    scale = w / PICTURE[0]
    count, between = (19, PICTURE[1]) if across else (14, PICTURE[0])
    missing = []
    for k in range(1, count + 1):
        place = (k * SPACING + 0.5) * scale
        found = False
        for j in range(between // SPACING):  # halfway between two crossing lines
            other = int((j * SPACING + SPACING / 2) * scale)
            reach = range(int(place - 8 * scale), int(place + 8 * scale) + 1)
            if across:
                pixels = [(p, shot.pixel(x0 + p, y0 + other)) for p in reach]
            else:
                pixels = [(p, shot.pixel(x0 + other, y0 + p)) for p in reach]
            centre = _line_centre(pixels)
            if centre is not None and abs(centre - place) <= 1.0 and \
                    max(c[0] for _, c in pixels) >= 20 * min(1.0, scale):
                found = True
                break
        if not found:
            missing.append(k * SPACING)
    return missing


def _balls(shot, area, step):
    """Patches of one strong colour (4-connected on a grid of `step`) larger
    than a letter of the credit."""
    x0, y0, w, h = area
    smallest = (20 * w / PICTURE[0] / step) ** 2
    cells = {}
    for y in range(y0, y0 + h, step):
        for x in range(x0, x0 + w, step):
            k = _ball(shot.pixel(x, y))
            if k is not None:
                cells[(x, y)] = k
    patches = 0
    seen = set()
    for start in cells:
        if start in seen:
            continue
        todo = [start]
        seen.add(start)
        size = 0
        while todo:
            x, y = todo.pop()
            size += 1
            for n in ((x + step, y), (x - step, y), (x, y + step), (x, y - step)):
                if n in cells and n not in seen and cells[n] == cells[(x, y)]:
                    seen.add(n)
                    todo.append(n)
        patches += size >= smallest
    return patches


def picture_problems(shot, area):
    x0, y0, w, h = area
    problems = []
    # A pixel's width at the picture's edge is the scaler's to blend into the bar.
    outside = {shot.pixel(x, y) for y in range(0, shot.height, 7) for x in range(0, shot.width, 7)
               if not (x0 - 1 <= x <= x0 + w and y0 - 1 <= y <= y0 + h)}
    if outside - {(0, 0, 0)}:
        problems.append("not black around the picture: %s" % sorted(outside)[:3])
    if any(shot.pixel(x, y) == (255, 255, 255)
           for y in range(0, shot.height, 3) for x in range(0, shot.width, 3)):
        problems.append("white shows")
    for across, name in ((True, "columns"), (False, "rows")):
        missing = _lines_misplaced(shot, area, across)
        if missing:
            problems.append("grid lines not where they belong at %s %s" % (name, missing))
    balls = _balls(shot, area, max(2, w // 200))
    if balls != 10:
        problems.append("%d balls" % balls)
    if not any(_credit_ink(shot.pixel(x, y)) for y in range(y0 + h * 92 // 100, y0 + h)
               for x in range(x0 + w * 3 // 4, x0 + w, 2)):
        problems.append("no credit")
    return problems


class Cropped:
    """The part of a screenshot a window covers."""

    def __init__(self, shot, left, top, width, height):
        self._shot, self._left, self._top = shot, left, top
        self.width, self.height = width, height

    def pixel(self, x, y):
        return self._shot.pixel(self._left + x, self._top + y)


def wait_for_fitted_picture(shoot, size, frames=40):
    """Screenshots (from `shoot`) until one shows the picture right, fitted
    into a window of `size` at the screen's origin; the problems of the last
    one otherwise."""
    problems = []
    area = fitted_area(*size)
    for _ in range(frames):
        problems = picture_problems(Cropped(shoot(), 0, 0, *size), area)
        if not problems:
            return []
    return problems
