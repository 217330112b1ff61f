// The page of a person's seat: follows the game the referee plays through
// its event stream, draws it (sheet_view.js), and lets the person call and
// throw their stones. The referee judges every throw as a player's reply; the
// page only asks for the aim of a call and sends the vector it was given.
(function() {
'use strict';

const config = JSON.parse(document.getElementById('seat-data').textContent);
const COLOUR = {
    A : 'red',
    B : 'yellow'
};
const PAGE_KEY = 'curling-seat-page';

let game = null;     // the game's data as the replay page has it, ends filled as they come
let view = null;     // the sheet's drawing, made once the first game's data came
let page = '';       // this page's id, from the referee
let controls = false; // this page throws; any other page only watches
let live = false;    // past the game so far: shots now move as they are played
let asked = null;    // {end, shot, until} while the referee waits for the person's stone
let over = null;     // the game's end, once it came
let target = null;   // {x, y} the person clicked
let aim = null;      // {vector, motion} of the call as it stands
let aimSerial = 0;   // only the latest aim request counts
let stones = emptyStones();
const thrown = [];   // the vectors this page threw, for tests
const queue = [];    // events waiting for the animation before them to end
let busy = false;
let throwing = false; // a throw sent and not yet answered
let source = null;   // the referee's event stream

function emptyStones() {
    const out = [];
    for (let i = 0; i < 16; ++i)
        out.push([ 0, 0 ]);
    return out;
}

function $(id) { return document.getElementById(id); }

function html(name, text, parent, cls) {
    const node = document.createElement(name);
    if (text !== undefined && text !== null) node.textContent = text;
    if (cls) node.className = cls;
    if (parent) parent.appendChild(node);
    return node;
}

function swatch(side, parent) { return html('span', null, parent, 'swatch ' + side); }

function sideName(side) { return side + ' (' + COLOUR[side] + ')'; }

function other(side) { return side === 'A' ? 'B' : 'A'; }

function url(path) { return path + (path.indexOf('?') < 0 ? '?' : '&') + 'token=' + config.token; }

function post(path, body) {
    return fetch(url(path), {
               method : 'POST',
               headers : {'Content-Type' : 'application/json'},
               body : JSON.stringify(body)
           })
        .then(function(res) {
            return res.json().then(function(data) { return {ok : res.ok, data : data}; });
        });
}

function say(text) { $('message').textContent = text || ''; }

function currentEnd() { return game && game.ends.length ? game.ends[game.ends.length - 1] : null; }

// The end numbered `number`, made when its first shot comes.
function endRecord(number, hammer) {
    let end = game.ends.find(function(e) { return e.end === number; });
    if (!end) {
        end = {end : number, hammer : hammer, complete : false, score : null, shots : []};
        game.ends.push(end);
    }
    return end;
}

function endName(number) {
    const n = number + 1;
    if (number < game.rules.ends) return n + ' of ' + game.rules.ends;
    return n + ' (extra end ' + (number - game.rules.ends + 1) + ')';
}

function buildBoard() {
    const table = $('scoreboard');
    table.textContent = '';
    const columns = game.ends.reduce(function(n, e) { return Math.max(n, e.end + 1); },
                                     game.rules.ends);
    const head = html('tr', null, table);
    html('th', 'End', head);
    for (let e = 0; e < columns; ++e)
        html('th', String(e + 1), head);
    html('th', 'Total', head);
    // A game from a start position begins with its score.
    const totals = game.start ? {A : game.start.score.A, B : game.start.score.B} : {A : 0, B : 0};
    ['A', 'B'].forEach(function(side) {
        const tr = html('tr', null, table);
        const name = html('th', null, tr);
        swatch(side, name);
        name.appendChild(document.createTextNode(' ' + side));
        for (let e = 0; e < columns; ++e) {
            const end = game.ends.find(function(x) { return x.end === e; });
            let text = '';
            if (end) {
                text = end.complete ? String(end.score[side]) : '';
                if (end.hammer === side) text += ' \u25cf';
                if (end.complete) totals[side] += end.score[side];
            }
            html('td', text, tr, 'end').dataset.side = side;
        }
        html('td', String(totals[side]), tr, 'total').dataset.side = side;
    });
}

function showStatus() {
    const status = $('status');
    status.classList.remove('yours');
    if (!game) {
        status.textContent = 'Waiting for the game to start\u2026';
        return;
    }
    if (over) {
        status.textContent = 'Game over: ' + over.result_line.trim();
        return;
    }
    if (asked) {
        const left = Math.max(0, Math.floor((asked.until - Date.now()) / 1000));
        const clock = Math.floor(left / 60) + ':' + String(left % 60).padStart(2, '0');
        status.textContent = (controls ? 'Your stone' : 'The person\u2019s stone') + ': end ' +
                             endName(asked.end) + ', shot ' + (asked.shot + 1) + ' of 16, ' +
                             clock + ' left';
        if (controls) status.classList.add('yours');
        return;
    }
    status.textContent = (controls ? '' : 'Watching (another page holds the seat). ') +
                         'The program is thinking\u2026';
}

function updateThrow() {
    $('throw').disabled = !(controls && asked && aim && !busy && !throwing);
}

// The stones of a game from a start position before its first shot, or
// none.
function startStones() {
    return game.start ? game.start.stones.map(function(p) { return p.slice(); }) : emptyStones();
}

// The stones before the next shot of `end` (the end being played, or null
// before its first shot): its last shot's, else the start position's when
// the game has played no shot yet.
function stonesBefore(end) {
    if (end && end.shots.length) {
        return end.shots[end.shots.length - 1].stones.map(function(p) { return p.slice(); });
    }
    const played = game.ends.some(function(e) { return e.shots.length > 0; });
    return played ? emptyStones() : startStones();
}

// Marks where a program aimed the shot it just played, when it said so.
function showCall(shot) {
    const info = shot.info;
    const rest = shot.stones[shot.shot];
    const inPlay = !(rest[0] === 0 && rest[1] === 0);
    view.showCall(info && info.target ? info.target : null, inPlay ? rest : null);
}

function showShotDetails(end, shot) {
    const dl = $('details');
    dl.textContent = '';
    const row = function(term, value) {
        html('dt', term, dl);
        html('dd', value, dl);
    };
    const mine = shot.side === config.seat;
    row('Last shot', 'end ' + endName(end.end) + ', shot ' + (shot.shot + 1) + ', ' +
                         sideName(shot.side) + (mine ? ' (you)' : ' (the program)'));
    row('Reply', shot.reply);
    // What a program says of its shot (its INFO), when it says it.
    if (shot.info) {
        html('dt', 'Its call', dl);
        html('dd', callText(shot.info, game.sheet), dl, 'call');
        if (typeof shot.info.win === 'number')
            row('Its win estimate', (100 * shot.info.win).toFixed(1) + '%');
    }
    if (shot.free_guard_zone_restored)
        row('Free guard zone', 'a guard was removed: the stones were put back');
    const lie = shot.lie;
    row('Lying', lie.A > 0 ? 'A ' + lie.A : lie.B > 0 ? 'B ' + lie.B : 'no stone in the house');
}

function clearAim() {
    target = null;
    aim = null;
    if (view) view.drawPaths('aim', null, 0, {});
    drawTarget();
    $('aim').textContent = 'No point chosen yet.';
    updateThrow();
}

function drawTarget() {
    const svg = $('house');
    const old = svg.querySelector('.target-mark');
    if (old) old.remove();
    if (!target) return;
    const g = document.createElementNS('http://www.w3.org/2000/svg', 'g');
    g.setAttribute('class', 'target-mark');
    const x = game.sheet.width - target.x, y = target.y;
    [[ -0.2, 0, 0.2, 0 ], [ 0, -0.2, 0, 0.2 ]].forEach(function(d) {
        const l = document.createElementNS('http://www.w3.org/2000/svg', 'line');
        l.setAttribute('x1', x + d[0]);
        l.setAttribute('y1', y + d[1]);
        l.setAttribute('x2', x + d[2]);
        l.setAttribute('y2', y + d[3]);
        l.setAttribute('stroke', '#0a6d2c');
        l.setAttribute('stroke-width', 0.03);
        g.appendChild(l);
    });
    svg.appendChild(g);
}

function power() { return Number($('power').value); }

function spin() { return Number(document.querySelector('input[name="spin"]:checked').value); }

// Asks the referee for the vector and the clean-ice path of the call.
function requestAim() {
    if (!target) return;
    const serial = ++aimSerial;
    aim = null;
    updateThrow();
    post('api/aim', {x : target.x, y : target.y, spin : spin(), power : power()})
        .then(function(r) {
            if (serial !== aimSerial) return;
            if (!r.ok) {
                say(r.data.error);
                return;
            }
            say('');
            aim = r.data;
            const weight = power() > 0 ? 'a hit through the point, ' + power() + ' m past it'
                                       : 'a draw to rest at the point';
            $('aim').textContent = weight + ' (' + target.x.toFixed(2) + ', ' +
                                   target.y.toFixed(2) + '), release ' +
                                   Math.hypot(aim.vector.x, aim.vector.y).toFixed(3) + ' m/s';
            showAimPath();
            updateThrow();
        })
        .catch(function() { say('the referee does not answer'); });
}

function showAimPath() {
    if (!view) return;
    if (aim && aim.motion && $('show-path').checked) {
        view.drawPaths(
            'aim', aim.motion, aim.motion.t.length - 1,
            {cls : 'aim-path', stroke : '#0a6d2c', width : 0.03, opacity : 0.8, dash : '0.12 0.08'});
    } else {
        view.drawPaths('aim', null, 0, {});
    }
}

// A click on the house: the point to stop at, or the stone to hit.
function onSheetClick(event) {
    if (!game || !view) return;
    const p = view.sheetPoint(event);
    const R = game.sheet.stone_radius;
    let hit = null;
    stones.forEach(function(s) {
        if (s[0] === 0 && s[1] === 0) return;
        if (Math.hypot(s[0] - p.x, s[1] - p.y) <= R) hit = s;
    });
    if (hit) {
        target = {x : hit[0], y : hit[1]};
        if (power() === 0) chooseWeight('hit');
    } else {
        target = {x : p.x, y : p.y};
    }
    drawTarget();
    requestAim();
}

function chooseWeight(name) {
    const radio = document.querySelector('input[data-name="' + name + '"]');
    radio.checked = true;
    $('power').value = radio.value;
    $('power-value').textContent = radio.value;
}

function throwStone() {
    if (!(controls && asked && aim) || throwing) return;
    const body = {
        page : page,
        side : config.seat,
        end : asked.end,
        shot : asked.shot,
        x : aim.vector.x,
        y : aim.vector.y,
        spin : aim.vector.spin
    };
    throwing = true;
    updateThrow();
    post('api/shot', body)
        .then(function(r) {
            throwing = false;
            if (!r.ok) {
                say(r.data.error);
                updateThrow();
                return;
            }
            say('');
            thrown.push({end : body.end, shot : body.shot, x : body.x, y : body.y, spin : body.spin});
            // The referee may already have asked for the next stone.
            if (asked && asked.end === body.end && asked.shot === body.shot) asked = null;
            clearAim();
            showStatus();
        })
        .catch(function() {
            throwing = false;
            say('the referee does not answer');
            updateThrow();
        });
}

// ---- The game's events, one at a time: a shot's animation holds the rest.

const handlers = {
    hello : function(d, done) {
        page = d.page;
        controls = d.controls;
        try {
            sessionStorage.setItem(PAGE_KEY, page);
        } catch (e) {
        }
        live = false;
        done();
    },
    live : function(d, done) {
        live = true;
        if (currentEnd() && !over) {
            const end = currentEnd();
            const last = end.shots[end.shots.length - 1];
            if (last && !end.complete) {
                stones = last.stones.map(function(p) { return p.slice(); });
                view.settle(end.hammer, last.stones, last.motion, last.shot);
                showCall(last);
            }
        }
        showStatus();
        done();
    },
    game : function(d, done) {
        game = d;
        game.ends = [];
        over = null;
        asked = null;
        stones = startStones();
        if (!view) {
            view = makeSheetViews(game.sheet, game.colours, $('house'), $('overview'));
            $('house').addEventListener('click', onSheetClick);
            const root = document.documentElement.style;
            root.setProperty('--red', game.colours.A);
            root.setProperty('--yellow', game.colours.B);
            root.setProperty('--band', game.colours.band);
        }
        view.render(game.start ? game.start.hammer : 'B', stones, -1);
        view.renderTrails(null, 0);
        view.showCall(null, null);
        clearAim();
        $('title').textContent = 'Game ' + d.game + ' of ' + d.games + ': A: ' + d.players.A +
                                 '  vs  B: ' + d.players.B;
        const legend = $('legend');
        legend.textContent = '';
        ['A', 'B'].forEach(function(side) {
            const li = html('li', null, legend);
            swatch(side, li);
            li.appendChild(document.createTextNode(
                sideName(side) + ': ' + d.players[side] + (side === config.seat ? ' (you)' : '')));
        });
        $('ends').textContent = '';
        $('details').textContent = '';
        $('result').hidden = true;
        $('faults').textContent = '';
        $('after-game').hidden = true;
        buildBoard();
        showStatus();
        done();
    },
    shot : function(d, done) {
        const end = endRecord(d.end, d.hammer);
        const before = stonesBefore(end);
        end.shots.push(d.shot);
        buildBoard();
        showShotDetails(end, d.shot);
        stones = d.shot.stones.map(function(p) { return p.slice(); });
        view.drawPaths('aim', null, 0, {});
        view.showCall(null, null);
        // A hidden page draws no frames: it shows where the stones came to rest.
        if (!live || document.hidden) {
            view.settle(end.hammer, d.shot.stones, d.shot.motion, d.shot.shot);
            showCall(d.shot);
            done();
            return;
        }
        view.animate(end.hammer, before, d.shot.stones, d.shot.motion, d.shot.shot,
                     Number($('speed').value), function() {
                         showCall(d.shot);
                         done();
                     });
    },
    end : function(d, done) {
        const end = endRecord(d.end, 'B');
        end.complete = true;
        end.score = d.score;
        buildBoard();
        html('li',
             'End ' + endName(d.end) + ': A ' + d.score.A + ', B ' + d.score.B + ' (total A ' +
                 d.total.A + ', B ' + d.total.B + ')',
             $('ends'));
        done();
    },
    turn : function(d, done) {
        asked = {end : d.end, shot : d.shot, until : Date.now() + 1000 * d.shot_limit};
        // A new end starts from an empty sheet.
        if (d.shot === 0) {
            stones = emptyStones();
            view.render('B', stones, -1);
            view.renderTrails(null, 0);
            view.showCall(null, null);
        }
        clearAim();
        showStatus();
        done();
    },
    thrown : function(d, done) {
        asked = null;
        showStatus();
        done();
    },
    over : function(d, done) {
        over = d;
        asked = null;
        clearAim();
        $('result').textContent = d.result_line;
        $('result').hidden = false;
        const faults = $('faults');
        faults.textContent = '';
        d.faults.forEach(function(f) {
            html('li', f.side + ': ' + f.kind + (f.detail ? ', ' + f.detail : ''), faults);
        });
        // The replay page is the page's own copy: it outlives the seat.
        const link = $('replay-link');
        if (link.href) URL.revokeObjectURL(link.href);
        link.href = URL.createObjectURL(new Blob([ d.replay ], {type : 'text/html'}));
        $('replay-save').href = link.href;
        $('replay-save').download = 'game-' + game.game + '.html';
        $('next-game').hidden = !(d.more && controls);
        $('next-game').disabled = false;
        $('after-game').hidden = false;
        showStatus();
        done();
    },
};

function pump() {
    if (busy || !queue.length) {
        updateThrow();
        return;
    }
    const next = queue.shift();
    busy = true;
    handlers[next.name](next.data, function() {
        busy = false;
        pump();
    });
}

function connect() {
    let known = '';
    try {
        known = sessionStorage.getItem(PAGE_KEY) || '';
    } catch (e) {
    }
    source = new EventSource(url('events' + (known ? '?page=' + known : '')));
    Object.keys(handlers).forEach(function(name) {
        source.addEventListener(name, function(e) {
            const data = JSON.parse(e.data);
            // The seat closes with the last game: nothing more will come.
            if (name === 'over' && !data.more) source.close();
            queue.push({name : name, data : data});
            pump();
        });
    });
    source.onerror = function() {
        if (source.readyState === EventSource.CLOSED)
            $('status').textContent = 'The referee has gone: the seat is closed.';
    };
}

function setUp() {
    document.querySelectorAll('input[name="weight"]').forEach(function(radio) {
        radio.addEventListener('change', function() {
            $('power').value = radio.value;
            $('power-value').textContent = radio.value;
            requestAim();
        });
    });
    $('power').addEventListener('input', function() {
        $('power-value').textContent = $('power').value;
        const match = document.querySelector('input[name="weight"][value="' + power() + '"]');
        document.querySelectorAll('input[name="weight"]').forEach(function(r) { r.checked = false; });
        if (match) match.checked = true;
    });
    $('power').addEventListener('change', requestAim);
    document.querySelectorAll('input[name="spin"]').forEach(function(radio) {
        radio.addEventListener('change', requestAim);
    });
    $('show-path').addEventListener('change', showAimPath);
    $('throw').addEventListener('click', throwStone);
    $('next-game').addEventListener('click', function() {
        $('next-game').disabled = true;
        post('api/next', {page : page}).then(function(r) {
            if (!r.ok) say(r.data.error);
        });
    });
    setInterval(function() {
        if (asked) showStatus();
    }, 1000);
    connect();
}

setUp();

// The hook tests drive the page by.
window.seat = {
    state : function() {
        return {
            controls : controls,
            live : live,
            asked : asked ? {end : asked.end, shot : asked.shot} : null,
            over : over ? over.result : null,
            busy : busy || queue.length > 0 || (view !== null && view.animating()),
            aimed : aim !== null,
            message : $('message').textContent,
        };
    },
    // Where on the screen the sheet point (x, y) of the house view lies.
    screenPoint : function(x, y) {
        const svg = $('house');
        const pt = svg.createSVGPoint();
        pt.x = game.sheet.width - x;
        pt.y = y;
        const p = pt.matrixTransform(svg.getScreenCTM());
        return {x : p.x, y : p.y};
    },
    stones : function() { return stones.map(function(p) { return p.slice(); }); },
    // The program's aim marked on the sheet ([x, y] in sheet metres, or null).
    call : function() { return view ? view.callShown() : null; },
    thrown : function() { return thrown.slice(); },
    page : function() { return page; },
};
})();
