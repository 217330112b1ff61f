// The replay page: reads the game from the page's JSON, draws the sheet to
// scale in sheet metres, seen from above by a viewer at the delivering end
// (the back of the sheet at the top, stones travelling up the picture), and
// steps through the shots, animating each along its trace.
(function() {
'use strict';

const NS = 'http://www.w3.org/2000/svg';
const data = JSON.parse(document.getElementById('game-data').textContent);
const sheet = data.sheet;
const R = sheet.stone_radius;
const COLOUR = {
    A : 'red',
    B : 'yellow'
};
const PAINT = data.colours;
// The house view runs from just behind the back line to just past the hog
// line, so the stones and their numbers are as large as the screen allows;
// the overview shows the whole sheet down to the hack.
const HOUSE_TOP = sheet.back_line - 0.45;
const HOUSE_BOTTOM = sheet.hog_line + 0.45;
const SHEET_END = sheet.hack + 0.6;
const BAND = PAINT.band_share * R; // the dark granite band around each stone

// Where sheet x lies across the picture. The sheet's frame is a top view
// with stones travelling toward smaller y; seen from the delivering end, as
// the thrower sees it, larger x lies to the left, so the picture runs x from
// right to left and a clockwise stone curls to the right as it does on ice.
function across(x) { return sheet.width - x; }

// Every shot of the game in the order played.
const shots = [];
data.ends.forEach(function(end, endIndex) {
    end.shots.forEach(function(
        shot) { shots.push({end : end, endIndex : endIndex, shot : shot}); });
});

let current = shots.length ? 0 : -1;
let animation = null; // { raf, timer } while a shot is moving
let playing = false;
let playTimer = null;
let shown = emptyStones(); // what the sheet shows now, 16 [x, y]
let revealed = false;      // the result and every end shown before the replay reaches them

function emptyStones() {
    const out = [];
    for (let i = 0; i < 16; ++i)
        out.push([ 0, 0 ]);
    return out;
}

function other(side) { return side === 'A' ? 'B' : 'A'; }

// The side that delivers `slot`: the hammer throws the odd stones.
function sideOfSlot(end, slot) { return slot % 2 === 1 ? end.hammer : other(end.hammer); }

// A delivered slot in the playing area, as the referee judges it.
function inPlay(p) {
    if (p[0] === 0 && p[1] === 0) return false;
    return p[0] > R && p[0] < sheet.width - R && p[1] >= sheet.back_line - R;
}

function el(name, attrs, parent) {
    const node = document.createElementNS(NS, name);
    for (const key in attrs)
        node.setAttribute(key, attrs[key]);
    if (parent) parent.appendChild(node);
    return node;
}

function html(name, text, parent, cls) {
    const node = document.createElement(name);
    if (text !== undefined && text !== null) node.textContent = text;
    if (cls) node.className = cls;
    if (parent) parent.appendChild(node);
    return node;
}

function swatch(side, parent) { return html('span', null, parent, 'swatch ' + side); }

function sideName(side) { return side + ' (' + COLOUR[side] + ')'; }

// The rings of a house centred at `tee_y`, in the pictures' colours.
function drawRings(svg, teeY, cls) {
    sheet.rings.forEach(function(r, i) {
        el('circle', {
            class : cls,
            'data-ring' : i,
            cx : across(sheet.tee[0]),
            cy : teeY,
            r : r,
            fill : PAINT.rings[i],
            stroke : PAINT.ring_edge,
            'stroke-width' : 0.012
        },
           svg);
    });
}

// The ice, the rings and the lines of the sheet from `top` to `bottom`, with
// a circle per slot for the stones; returns the view's parts. `labels`: the
// house view, with the lines named and the stones numbered.
function drawSheet(svg, top, bottom, labels) {
    const pad = 0.12;
    svg.setAttribute('viewBox',
                     [ -pad, top - pad, sheet.width + 2 * pad, bottom - top + 2 * pad ].join(' '));
    el('rect',
       {class : 'ice', x : 0, y : 0, width : sheet.width, height : bottom, fill : PAINT.ice}, svg);
    drawRings(svg, sheet.tee[1], 'ring');
    if (bottom > sheet.far_tee) drawRings(svg, sheet.far_tee, 'far-ring');
    const line = function(cls, y, w, name) {
        el('line', {
            class : 'line ' + cls,
            x1 : 0,
            y1 : y,
            x2 : sheet.width,
            y2 : y,
            stroke : PAINT.line,
            'stroke-width' : w
        },
           svg);
        if (labels && name) {
            el('text', {class : 'line-label', x : sheet.width - 0.05, y : y - 0.06}, svg)
                .textContent = name;
        }
    };
    el('line', {
        class : 'line centre-line',
        x1 : across(sheet.tee[0]),
        y1 : 0,
        x2 : across(sheet.tee[0]),
        y2 : bottom,
        stroke : PAINT.line,
        'stroke-width' : 0.015
    },
       svg);
    line('back-line', sheet.back_line, 0.015, 'back line');
    line('tee-line', sheet.tee[1], 0.015, 'tee line');
    line('hog-line', sheet.hog_line, 0.1, 'hog line');
    if (bottom > sheet.release[1]) {
        line('release-line', sheet.release[1], 0.1, null);
        line('far-tee-line', sheet.far_tee, 0.015, null);
        line('far-back-line', sheet.far_back_line, 0.015, null);
    }
    if (bottom > sheet.hack) {
        // The hack: two footholds either side of the centre line.
        [-0.23, 0.08].forEach(function(dx) {
            el('rect', {
                class : 'hack',
                x : across(sheet.tee[0]) + dx,
                y : sheet.hack - 0.1,
                width : 0.15,
                height : 0.2,
                fill : PAINT.line
            },
               svg);
        });
    }
    const trails = el('g', {class : 'trails'}, svg);
    const group = el('g', {class : 'stones'}, svg);
    const stones = [];
    for (let slot = 0; slot < 16; ++slot) {
        const g = el('g', {visibility : 'hidden'}, group);
        const mark = el('circle', {
            class : 'delivered-mark',
            r : R + 0.06,
            fill : 'none',
            stroke : PAINT.line,
            'stroke-width' : 0.03,
            'stroke-dasharray' : '0.07 0.05',
            visibility : 'hidden'
        },
                        g);
        // The stroke is centred on the circle's edge: the stone's outer edge
        // stays at its radius.
        const c = el('circle', {
            class : 'stone',
            r : R - BAND / 2,
            stroke : PAINT.band,
            'stroke-width' : BAND,
            'data-slot' : slot
        },
                     g);
        let t = null;
        if (labels) {
            t = el('text', {class : 'stone-label'}, g);
            t.textContent = String(slot);
        }
        stones.push({g : g, circle : c, label : t, mark : mark});
    }
    return {svg : svg, trails : trails, stones : stones};
}

const views = [
    drawSheet(document.getElementById('house'), HOUSE_TOP, HOUSE_BOTTOM, true),
    drawSheet(document.getElementById('overview'), 0, SHEET_END, false),
];

// Where the shot shown was aimed, when its player said so (its INFO): a
// ring and cross at the target on the house view and, once the stone is at
// rest, a dashed line from there to where it stopped.
const aimMark = (function() {
    const g = el('g', {class : 'aim', visibility : 'hidden'}, views[0].svg);
    const style = {fill : 'none', stroke : '#222', 'stroke-width' : 0.02};
    const gap =
        el('line', Object.assign({class : 'aim-gap', 'stroke-dasharray' : '0.06 0.04'}, style), g);
    const ring = el('circle', Object.assign({class : 'aim-ring', r : R}, style), g);
    const cross = [ el('line', style, g), el('line', style, g) ];
    return {g : g, gap : gap, ring : ring, cross : cross};
})();

function showAim(entry, atRest) {
    const info = entry.shot.info;
    if (!info || !info.target) {
        aimMark.g.setAttribute('visibility', 'hidden');
        return;
    }
    const x = across(info.target[0]), y = info.target[1];
    aimMark.g.setAttribute('visibility', 'visible');
    aimMark.g.setAttribute('data-x', info.target[0]);
    aimMark.g.setAttribute('data-y', info.target[1]);
    aimMark.ring.setAttribute('cx', x);
    aimMark.ring.setAttribute('cy', y);
    const arm = R * 1.4;
    [[ arm, 0 ], [ 0, arm ]].forEach(function(d, i) {
        const line = aimMark.cross[i];
        line.setAttribute('x1', x - d[0]);
        line.setAttribute('y1', y - d[1]);
        line.setAttribute('x2', x + d[0]);
        line.setAttribute('y2', y + d[1]);
    });
    const rest = entry.shot.stones[entry.shot.shot];
    const gap = atRest && inPlay(rest);
    aimMark.gap.setAttribute('visibility', gap ? 'visible' : 'hidden');
    if (gap) {
        aimMark.gap.setAttribute('x1', x);
        aimMark.gap.setAttribute('y1', y);
        aimMark.gap.setAttribute('x2', across(rest[0]));
        aimMark.gap.setAttribute('y2', rest[1]);
    }
}

// The call in a curler's words: the kind of shot, the stone it plays on or
// where it is to stop, the turn and the weight.
function callText(info) {
    let text = info.kind || 'shot';
    if (info.stone !== undefined) {
        text += ' on stone ' + info.stone;
    } else if (info.target) {
        const dx = info.target[0] - sheet.tee[0], dy = info.target[1] - sheet.tee[1];
        const d = Math.hypot(dx, dy);
        text += ' to ' + (d < sheet.house_radius ? d.toFixed(2) + ' m from the tee'
                          : dy > 0               ? (dy).toFixed(2) + ' m in front of the tee line'
                                                 : (-dy).toFixed(2) + ' m behind the tee line');
    }
    if (info.spin !== undefined)
        text += ', ' + (info.spin === 0 ? 'clockwise' : 'counter-clockwise');
    if (info.weight !== undefined) {
        text += ', ' + (info.weight > 0 ? 'weight ' + info.weight.toFixed(2) + ' m past the target'
                                        : 'draw weight');
    }
    return text;
}

// Each side's own win estimate at each of its shots, over the whole game,
// with the shot shown marked; hidden when no side said one.
const winCurve = (function() {
    const points = {A : [], B : []};
    shots.forEach(function(entry, i) {
        const info = entry.shot.info;
        if (info && info.win !== undefined) points[entry.shot.side].push([ i, info.win ]);
    });
    if (!points.A.length && !points.B.length) return null;
    const svg = document.getElementById('win-curve');
    const W = 320, H = 130, left = 34, right = 6, top = 8, bottom = 18;
    svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
    const x = function(i) {
        return left + (shots.length > 1 ? i / (shots.length - 1) : 0.5) * (W - left - right);
    };
    const y = function(p) { return top + (1 - p) * (H - top - bottom); };
    [0, 0.5, 1].forEach(function(p) {
        el('line', {x1 : left, x2 : W - right, y1 : y(p), y2 : y(p), stroke : '#ccc'}, svg);
        el('text', {x : left - 4, y : y(p) + 3, 'text-anchor' : 'end'}, svg).textContent =
            (p * 100) + '%';
    });
    // The first shot of each end, numbered.
    data.ends.forEach(function(end, e) {
        const at = shots.findIndex(function(s) { return s.endIndex === e; });
        if (at < 0) return;
        el('line', {x1 : x(at), x2 : x(at), y1 : top, y2 : H - bottom, stroke : '#eee'}, svg);
        el('text', {x : x(at) + 2, y : H - 5}, svg).textContent = String(end.end + 1);
    });
    const marker = el(
        'line',
        {class : 'win-now', y1 : top, y2 : H - bottom, stroke : '#888', 'stroke-dasharray' : '3 2'},
        svg);
    ['A', 'B'].forEach(function(side) {
        if (!points[side].length) return;
        el('polyline', {
            class : 'win-line',
            'data-side' : side,
            points : points[side].map(function(p) { return x(p[0]) + ',' + y(p[1]); }).join(' '),
            fill : 'none',
            stroke : PAINT[side],
            'stroke-width' : 2
        },
           svg);
        points[side].forEach(function(p) {
            const dot = el('circle', {
                cx : x(p[0]),
                cy : y(p[1]),
                r : 2.5,
                fill : PAINT[side],
                stroke : PAINT.band,
                'stroke-width' : 0.5
            },
                           svg);
            dot.addEventListener('click', function() { show(p[0], false); });
        });
    });
    document.getElementById('win-figure').hidden = false;
    return {
        sides : Object.keys(points).filter(function(s) { return points[s].length; }),
        mark : function(i) {
            marker.setAttribute('x1', x(i));
            marker.setAttribute('x2', x(i));
        }
    };
})();

// Puts the stones of `end` at `positions`, the delivered one marked.
function render(end, positions, delivered) {
    shown = positions;
    views.forEach(function(view) {
        view.stones.forEach(function(s, slot) {
            const p = positions[slot];
            const visible = !(p[0] === 0 && p[1] === 0);
            s.g.setAttribute('visibility', visible ? 'visible' : 'hidden');
            // A child's own "visible" would show through a hidden group.
            s.mark.setAttribute('visibility', visible && slot === delivered ? 'visible' : 'hidden');
            if (!visible) return;
            const side = sideOfSlot(end, slot);
            s.circle.setAttribute('cx', across(p[0]));
            s.circle.setAttribute('cy', p[1]);
            s.circle.setAttribute('data-x', p[0]);
            s.circle.setAttribute('data-y', p[1]);
            s.circle.setAttribute('data-side', side);
            s.circle.setAttribute('fill', PAINT[side]);
            s.circle.setAttribute('class',
                                  'stone ' + side + (slot === delivered ? ' delivered' : ''));
            s.mark.setAttribute('cx', across(p[0]));
            s.mark.setAttribute('cy', p[1]);
            if (s.label) {
                s.label.setAttribute('x', across(p[0]));
                s.label.setAttribute('y', p[1]);
                s.label.setAttribute('fill', PAINT['label_' + side]);
            }
        });
    });
}

// The faint paths of the moving stones up to frame `upTo`.
function renderTrails(motion, upTo) {
    views.forEach(function(view) {
        while (view.trails.firstChild)
            view.trails.removeChild(view.trails.firstChild);
        if (!motion) return;
        motion.paths.forEach(function(path) {
            const points = [];
            for (let k = 0; k <= upTo && 2 * k + 1 < path.xy.length; ++k) {
                const x = path.xy[2 * k], y = path.xy[2 * k + 1];
                if (x === 0 && y === 0) break;
                points.push(across(x / 1000) + ',' + y / 1000);
            }
            if (points.length > 1) {
                el('polyline', {
                    class : 'trail',
                    'data-slot' : path.slot,
                    points : points.join(' '),
                    fill : 'none',
                    stroke : '#555',
                    'stroke-width' : 0.02,
                    'stroke-opacity' : 0.45
                },
                   view.trails);
            }
        });
    });
}

function stonesBefore(index) {
    const entry = shots[index];
    if (entry.shot.shot === 0 || index === 0) return emptyStones();
    const prev = shots[index - 1];
    if (prev.endIndex !== entry.endIndex) return emptyStones();
    return prev.shot.stones.map(function(p) { return p.slice(); });
}

function stopAnimation() {
    if (animation) {
        cancelAnimationFrame(animation.raf);
        animation = null;
    }
}

function settle(index) {
    const entry = shots[index];
    render(entry.end, entry.shot.stones.map(function(p) { return p.slice(); }), entry.shot.shot);
    const motion = entry.shot.motion;
    renderTrails(motion, motion ? motion.t.length - 1 : 0);
    showAim(entry, true);
}

// Plays the shot at `index` from the stones before it to those after it,
// `speed` times as fast as on the ice, then calls `done`.
function animate(index, speed, done) {
    const entry = shots[index];
    const motion = entry.shot.motion;
    if (!motion || motion.t.length < 2 || !(speed > 0)) {
        settle(index);
        if (done) done();
        return;
    }
    const before = stonesBefore(index);
    const times = motion.t;
    const last = times[times.length - 1];
    let frame = 0;
    let start = null;
    const step = function(now) {
        if (start === null) start = now;
        const t = ((now - start) / 1000) * speed;
        if (t >= last) {
            animation = null;
            settle(index);
            if (done) done();
            return;
        }
        while (frame + 1 < times.length - 1 && times[frame + 1] <= t)
            ++frame;
        const span = times[frame + 1] - times[frame];
        const a = span > 0 ? Math.min(1, Math.max(0, (t - times[frame]) / span)) : 0;
        const positions = before.map(function(p) { return p.slice(); });
        motion.paths.forEach(function(path) {
            const x0 = path.xy[2 * frame], y0 = path.xy[2 * frame + 1];
            const x1 = path.xy[2 * frame + 2], y1 = path.xy[2 * frame + 3];
            if (x0 === 0 && y0 === 0) {
                positions[path.slot] = [ 0, 0 ];
            } else if (x1 === 0 && y1 === 0) {
                positions[path.slot] = [ x0 / 1000, y0 / 1000 ];
            } else {
                positions[path.slot] = [ (x0 + a * (x1 - x0)) / 1000, (y0 + a * (y1 - y0)) / 1000 ];
            }
        });
        render(entry.end, positions, entry.shot.shot);
        renderTrails(motion, frame);
        animation.raf = requestAnimationFrame(step);
    };
    animation = {raf : requestAnimationFrame(step)};
}

function speed() { return Number(document.getElementById('speed').value); }

// The score of the game with this shot played: the end counts once it
// has been scored, after its last stone.
function scoreSoFar(entry) {
    const end = entry.end;
    if (end.complete && entry.shot.shot === end.shots.length - 1 && end.shots.length === 16) {
        return end.total_after;
    }
    const prev = data.ends[entry.endIndex - 1];
    return prev ? prev.total_after : {A : 0, B : 0};
}

function endName(end) {
    const n = end.end + 1;
    if (end.end < data.rules.ends) return n + ' of ' + data.rules.ends;
    return n + ' (extra end ' + (end.end - data.rules.ends + 1) + ')';
}

function showDetails() {
    const dl = document.getElementById('details');
    dl.textContent = '';
    const row = function(term, value) {
        html('dt', term, dl);
        const dd = html('dd', null, dl);
        if (typeof value === 'string')
            dd.textContent = value;
        else
            dd.appendChild(value);
        return dd;
    };
    if (current < 0) {
        row('Shots', 'No shot was played.');
        return;
    }
    const entry = shots[current];
    const shot = entry.shot;
    const end = entry.end;
    row('End', endName(end));
    row('Shot', shot.shot + 1 + ' of 16 (stone ' + shot.shot + ')');
    const who = document.createElement('span');
    swatch(shot.side, who);
    who.appendChild(
        document.createTextNode(' ' + sideName(shot.side) + ': ' + data.players[shot.side]));
    row('Delivered by', who);
    row('Hammer', sideName(end.hammer));
    const info = shot.info;
    if (info) {
        row('Call', callText(info)).className = 'call';
        if (info.win !== undefined) {
            row('Win estimate', (100 * info.win).toFixed(1) + '% for ' + shot.side + ', as ' +
                                    shot.side + ' saw it');
        }
        if (info.nodes !== undefined || info.time !== undefined) {
            row('Thought', [
                info.nodes !== undefined ? info.nodes + ' nodes' : null,
                info.time !== undefined ? info.time.toFixed(3) + ' s' : null
            ].filter(Boolean).join(' in '));
        }
    }
    const reply = document.createElement('code');
    reply.textContent = shot.reply;
    row('Reply', reply);
    const v = shot.vector;
    const speed = Math.hypot(v.x, v.y);
    row('Shot asked for', 'release speed ' + speed.toFixed(3) + ' m/s: ' + v.x +
                              ' m/s across (x), ' + v.y + ' m/s along the sheet (y)');
    row('Spin',
        v.spin + (v.spin === 0
                      ? ': clockwise, curls to the thrower\'s right (toward smaller x)'
                      : ': counter-clockwise, curls to the thrower\'s left (toward larger x)'));
    row('Time', shot.seconds.toFixed(3) + ' s');
    if (shot.free_guard_zone_restored) {
        row('Free guard zone', 'a guard was removed: every stone put back, the delivered stone ' +
                                   'taken out of play');
    }
    const lie = shot.lie;
    row('Lying after it', lie.A > 0   ? 'A ' + lie.A
                          : lie.B > 0 ? 'B ' + lie.B
                                      : 'no stone in the house');
    if (end.complete && shot.shot === 15) {
        row('End scored', 'A ' + end.score.A + ', B ' + end.score.B);
    }
    const score = scoreSoFar(entry);
    row('Score so far', 'A ' + score.A + ', B ' + score.B);
}

// Whether the replay has reached the end of the game, or the viewer asked
// to see it all.
function resultKnown() { return revealed || current < 0 || current === shots.length - 1; }

// Whether the score of end `e` (an index into data.ends) is known at the
// shot shown: its last stone has been reached.
function endKnown(e) {
    if (resultKnown()) return true;
    const at = shots[current];
    if (e !== at.endIndex) return e < at.endIndex;
    return at.shot === at.end.shots[at.end.shots.length - 1];
}

function buildScoreboard() {
    const table = document.getElementById('scoreboard');
    const columns = Math.max(data.rules.ends, data.ends.length);
    const head = html('tr', null, table);
    html('th', 'End', head);
    for (let e = 0; e < columns; ++e)
        html('th', String(e + 1), head).dataset.end = e;
    html('th', 'Total', head);
    ['A', 'B'].forEach(function(side) {
        const tr = html('tr', null, table);
        const name = html('th', null, tr);
        swatch(side, name);
        name.appendChild(document.createTextNode(' ' + side));
        for (let e = 0; e < columns; ++e) {
            const end = data.ends[e];
            const td = html('td', '', tr, 'end');
            td.dataset.end = e;
            td.dataset.side = side;
            if (end && end.shots.length) {
                td.addEventListener(
                    'click',
                    function() { goTo(end.end, end.shots[end.shots.length - 1].shot, false); });
            }
        }
        html('td', '', tr, 'total').dataset.side = side;
    });
}

// Fills the scoreboard as far as the replay has come: later ends blank (a
// hammer there would tell who scored before), the totals so far.
function fillScoreboard() {
    document.querySelectorAll('#scoreboard td.end').forEach(function(cell) {
        const e = Number(cell.dataset.end);
        const end = data.ends[e];
        let text = '';
        const reached = end && (resultKnown() || e <= shots[current].endIndex);
        if (reached) {
            text = !endKnown(e) ? '' : end.complete ? String(end.score[cell.dataset.side]) : '-';
            if (end.hammer === cell.dataset.side) text += ' \u25cf';
        }
        cell.textContent = text;
    });
    const totals = resultKnown() ? data.score : scoreSoFar(shots[current]);
    document.querySelectorAll('#scoreboard td.total')
        .forEach(function(cell) { cell.textContent = String(totals[cell.dataset.side]); });
    const known = resultKnown();
    document.getElementById('result').hidden = !known;
    document.getElementById('faults').hidden = !known;
}

function markScoreboard() {
    const endIndex = current < 0 ? -1 : shots[current].endIndex;
    document.querySelectorAll('#scoreboard [data-end]').forEach(function(cell) {
        cell.classList.toggle('current', Number(cell.dataset.end) === endIndex);
    });
}

function updateButtons() {
    const none = current < 0;
    document.getElementById('prev-shot').disabled = none || current === 0;
    document.getElementById('prev-end').disabled = none || shots[current].endIndex === 0;
    document.getElementById('next-shot').disabled = none || current === shots.length - 1;
    document.getElementById('next-end').disabled =
        none || shots[current].endIndex === shots[shots.length - 1].endIndex;
    document.getElementById('again').disabled = none;
    document.getElementById('play').disabled = none;
    document.getElementById('play').textContent = playing ? '\u25a0 pause' : '\u25b6 play';
}

// Shows the shot at `index`, moving when `moving`.
function show(index, moving, done) {
    if (index < 0 || index >= shots.length) return false;
    stopAnimation();
    current = index;
    showDetails();
    showAim(shots[index], false);
    if (winCurve) winCurve.mark(index);
    fillScoreboard();
    markScoreboard();
    updateButtons();
    if (moving) {
        animate(index, speed(), done);
    } else {
        settle(index);
        if (done) done();
    }
    return true;
}

function firstShotOfEnd(endIndex) {
    return shots.findIndex(function(s) { return s.endIndex === endIndex; });
}

function next() { return show(current + 1, true); }
function prev() { return show(current - 1, false); }
function nextEnd() {
    if (current < 0) return false;
    const at = firstShotOfEnd(shots[current].endIndex + 1);
    return at >= 0 && show(at, true);
}
function prevEnd() {
    if (current < 0) return false;
    const at = firstShotOfEnd(Math.max(0, shots[current].endIndex - 1));
    return at >= 0 && show(at, true);
}

// The shot `shot` of the end numbered `end` (both from 0, as in the record).
function goTo(end, shot, moving) {
    const at = shots.findIndex(function(s) { return s.end.end === end && s.shot.shot === shot; });
    return show(at, Boolean(moving));
}

function stopPlaying() {
    playing = false;
    clearTimeout(playTimer);
    updateButtons();
}

function playOn() {
    if (!playing) return;
    if (current >= shots.length - 1) {
        stopPlaying();
        return;
    }
    show(current + 1, true, function() { playTimer = setTimeout(playOn, 700); });
}

function togglePlay() {
    if (playing) {
        stopPlaying();
        return;
    }
    playing = true;
    updateButtons();
    playOn();
}

// Any step by hand ends playing on.
function byHand(action) {
    return function() {
        if (playing) stopPlaying();
        action();
    };
}

function setUp() {
    document.getElementById('title').textContent =
        'A: ' + data.players.A + '  vs  B: ' + data.players.B;
    document.title = 'Curling: ' + data.players.A + ' vs ' + data.players.B;
    const root = document.documentElement.style;
    root.setProperty('--red', PAINT.A);
    root.setProperty('--yellow', PAINT.B);
    root.setProperty('--band', PAINT.band);
    const legend = document.getElementById('legend');
    ['A', 'B'].forEach(function(side) {
        const li = html('li', null, legend);
        swatch(side, li);
        li.appendChild(document.createTextNode(sideName(side) + ': ' + data.players[side]));
    });
    buildScoreboard();
    document.getElementById('result').textContent =
        data.result_line + (data.error ? ' (' + data.error + ')' : '');
    const faults = document.getElementById('faults');
    data.faults.forEach(function(f) {
        html('li',
             f.side + ': ' + f.kind + (f.detail ? ', ' + f.detail : '') +
                 (f.received ? ', received "' + f.received + '"' : ''),
             faults);
    });

    const buttons = {
        'prev-shot' : prev,
        'next-shot' : next,
        'prev-end' : prevEnd,
        'next-end' : nextEnd,
        again : function() { show(current, true); },
    };
    Object.keys(buttons).forEach(function(
        id) { document.getElementById(id).addEventListener('click', byHand(buttons[id])); });
    document.getElementById('play').addEventListener('click', togglePlay);
    const reveal = document.getElementById('reveal');
    reveal.checked = false;
    reveal.addEventListener('change', function() {
        revealed = reveal.checked;
        if (current >= 0) {
            fillScoreboard();
            markScoreboard();
        }
    });

    const keys = {
        ArrowRight : next,
        ArrowLeft : prev,
        ArrowUp : prevEnd,
        PageUp : prevEnd,
        ArrowDown : nextEnd,
        PageDown : nextEnd,
        Home : function() { show(0, false); },
        End : function() { show(shots.length - 1, false); },
        Enter : function() { show(current, true); },
    };
    document.addEventListener('keydown', function(e) {
        if (e.altKey || e.ctrlKey || e.metaKey) return;
        if (e.target.closest && e.target.closest('select')) return;
        // Space on the toggle is the toggle's own; the other keys still step.
        if (e.key === ' ' && e.target.closest && e.target.closest('input')) return;
        const onButton = e.target.closest && e.target.closest('button');
        if (e.key === ' ' && !onButton) {
            e.preventDefault();
            togglePlay();
            return;
        }
        if (!keys[e.key] || (onButton && e.key === 'Enter')) return;
        e.preventDefault();
        byHand(keys[e.key])();
    });

    if (current >= 0)
        show(0, false);
    else {
        showDetails();
        updateButtons();
        fillScoreboard();
    }
}

setUp();

// The hook tests drive the page by: where it is, what it shows.
window.replay = {
    goTo : goTo,
    next : next,
    prev : prev,
    nextEnd : nextEnd,
    prevEnd : prevEnd,
    position : function() {
        if (current < 0) return null;
        return {end : shots[current].end.end, shot : shots[current].shot.shot};
    },
    animating : function() { return animation !== null; },
    // Shows or hides the result and the later ends, as the toggle does.
    reveal : function(on) {
        const box = document.getElementById('reveal');
        box.checked = Boolean(on);
        box.dispatchEvent(new Event('change'));
    },
    shotCount : function() { return shots.length; },
    // The aim marked for the shot shown ([x, y] in sheet metres, or null),
    // and the sides the win curve draws.
    aim : function() {
        const g = aimMark.g;
        if (g.getAttribute('visibility') !== 'visible') return null;
        return [ Number(g.getAttribute('data-x')), Number(g.getAttribute('data-y')) ];
    },
    winSides : function() { return winCurve ? winCurve.sides : []; },
    // The stones in play as the sheet shows them now, in sheet metres.
    stones : function() {
        if (current < 0) return [];
        const end = shots[current].end;
        const out = [];
        shown.forEach(function(p, slot) {
            if (inPlay(p))
                out.push({slot : slot, x : p[0], y : p[1], side : sideOfSlot(end, slot)});
        });
        return out;
    },
};
})();
