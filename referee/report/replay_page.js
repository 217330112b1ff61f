// The replay page: reads the game from the page's JSON, draws the sheet
// (sheet_view.js), and steps through the shots, animating each along its
// trace.
(function() {
'use strict';

const data = JSON.parse(document.getElementById('game-data').textContent);
const sheet = data.sheet;
const R = sheet.stone_radius;
const COLOUR = {
    A : 'red',
    B : 'yellow'
};
const PAINT = data.colours;

// Every shot of the game in the order played.
const shots = [];
data.ends.forEach(function(end, endIndex) {
    end.shots.forEach(function(
        shot) { shots.push({end : end, endIndex : endIndex, shot : shot}); });
});

let current = shots.length ? 0 : -1;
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

// A delivered slot in the playing area, as the referee judges it.
function inPlay(p) {
    if (p[0] === 0 && p[1] === 0) return false;
    return p[0] > R && p[0] < sheet.width - R && p[1] >= sheet.back_line - R;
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

const view = makeSheetViews(sheet, PAINT, document.getElementById('house'),
                            document.getElementById('overview'));

function keepShown(positions) { shown = positions; }

// Marks where the shot shown was aimed, when its player said so, and once
// the stone is at rest the line to where it stopped.
function showAim(entry, atRest) {
    const info = entry.shot.info;
    const rest = entry.shot.stones[entry.shot.shot];
    view.showCall(info && info.target ? info.target : null,
                  atRest && inPlay(rest) ? rest : null);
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
        svgElement('line', {x1 : left, x2 : W - right, y1 : y(p), y2 : y(p), stroke : '#ccc'}, svg);
        svgElement('text', {x : left - 4, y : y(p) + 3, 'text-anchor' : 'end'}, svg).textContent =
            (p * 100) + '%';
    });
    // The first shot of each end, numbered.
    data.ends.forEach(function(end, e) {
        const at = shots.findIndex(function(s) { return s.endIndex === e; });
        if (at < 0) return;
        svgElement('line', {x1 : x(at), x2 : x(at), y1 : top, y2 : H - bottom, stroke : '#eee'}, svg);
        svgElement('text', {x : x(at) + 2, y : H - 5}, svg).textContent = String(end.end + 1);
    });
    const marker = svgElement(
        'line',
        {class : 'win-now', y1 : top, y2 : H - bottom, stroke : '#888', 'stroke-dasharray' : '3 2'},
        svg);
    ['A', 'B'].forEach(function(side) {
        if (!points[side].length) return;
        svgElement('polyline', {
            class : 'win-line',
            'data-side' : side,
            points : points[side].map(function(p) { return x(p[0]) + ',' + y(p[1]); }).join(' '),
            fill : 'none',
            stroke : PAINT[side],
            'stroke-width' : 2
        },
           svg);
        points[side].forEach(function(p) {
            const dot = svgElement('circle', {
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

// The stones before the shot at `index`: the end's shot before it, or for
// the first shot of a game from a start position the position's stones.
function stonesBefore(index) {
    const entry = shots[index];
    const prev = index > 0 ? shots[index - 1] : null;
    if (prev && prev.endIndex === entry.endIndex) {
        return prev.shot.stones.map(function(p) { return p.slice(); });
    }
    if (data.start && entry.endIndex === 0 && entry.shot.shot === data.start.shot) {
        return data.start.stones.map(function(p) { return p.slice(); });
    }
    return emptyStones();
}

function settle(index) {
    const entry = shots[index];
    view.settle(entry.end.hammer, entry.shot.stones, entry.shot.motion, entry.shot.shot);
    shown = entry.shot.stones.map(function(p) { return p.slice(); });
    showAim(entry, true);
}

// Plays the shot at `index` from the stones before it to those after it,
// `speed` times as fast as on the ice, then calls `done`.
function animate(index, speed, done) {
    const entry = shots[index];
    view.animate(entry.end.hammer, stonesBefore(index), entry.shot.stones, entry.shot.motion,
                 entry.shot.shot, speed, function() {
                     settle(index);
                     if (done) done();
                 }, keepShown);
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
    return prev ? prev.total_after : data.start ? data.start.score : {A : 0, B : 0};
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
        row('Call', callText(info, sheet)).className = 'call';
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
    view.stop();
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
    animating : view.animating,
    // Shows or hides the result and the later ends, as the toggle does.
    reveal : function(on) {
        const box = document.getElementById('reveal');
        box.checked = Boolean(on);
        box.dispatchEvent(new Event('change'));
    },
    shotCount : function() { return shots.length; },
    // The aim marked for the shot shown ([x, y] in sheet metres, or null),
    // and the sides the win curve draws.
    aim : function() { return view.callShown(); },
    winSides : function() { return winCurve ? winCurve.sides : []; },
    // The stones in play as the sheet shows them now, in sheet metres.
    stones : function() {
        if (current < 0) return [];
        const end = shots[current].end;
        const out = [];
        shown.forEach(function(p, slot) {
            if (inPlay(p))
                out.push({slot : slot, x : p[0], y : p[1], side : view.sideOfSlot(end.hammer, slot)});
        });
        return out;
    },
};
})();
