// The match page's style sheet and drawing script. The script reads the
// JSON of <script id="match-data"> and draws, as SVG, the timeline, each
// team's pass network and ball play, and the legend; every text it puts on
// the page goes in as text (textContent), never as markup.
#include "page/page_assets.h"

namespace page {

// Styles both the page's HTML and the SVG that kPageScript builds, so the class names here and in
// the script must change together. Inside a pitch drawing, px means a viewBox unit, which is one
// metre: the 2.3px uniform numbers are 2.3 m high and scale with the picture. The heat-map rules
// must stay below the svg.pitch ones, because both have the same specificity and the later one
// wins for an SVG carrying both classes. In .pair, min-width 0 with overflow-x lets a wide table
// scroll within its column instead of stretching the grid. The text must not contain the raw
// string's closing delimiter.
const char* const kPageStyle = R"CSS(
:root { --l: #f2b300; --r: #e8434b; --l-deep: #c98a00; --r-deep: #c92a2a; --l-pale: #f7dc85; --r-pale: #f3a3a7;
        --ink: #1d2b22; --muted: #56655c; }
body { font-family: system-ui, "DejaVu Sans", sans-serif; margin: 1.2em auto; max-width: 1180px; color: var(--ink);
       background: #f4f7f5; padding: 0 1em; line-height: 1.35; }
h1 { margin: 0 0 0.15em 0; font-size: 1.9em; }
h1 .score { padding: 0 0.3em; white-space: nowrap; }
h2 { margin: 1.3em 0 0.45em 0; font-size: 1.3em; }
h3 { margin: 0.2em 0; font-size: 1.05em; }
.sub { margin: 0 0 0.6em 0; color: var(--muted); }
.definition, .note { color: var(--muted); font-size: 0.86em; }
.definition { margin: 0.3em 0 0 0; max-width: 60em; }
.chip { display: inline-block; width: 0.8em; height: 0.8em; border-radius: 0.2em; margin-right: 0.4em;
        border: 1px solid #0003; vertical-align: baseline; }
.team-l .chip { background: var(--l); }
.team-r .chip { background: var(--r); }
.share { display: flex; height: 2.2em; border-radius: 6px; overflow: hidden; font-weight: 600; }
.share div { display: flex; align-items: center; min-width: 0; white-space: nowrap; overflow: hidden; }
.share-l { background: var(--l-deep); color: #fff; justify-content: flex-start; }
.share-r { background: var(--r-deep); color: #fff; justify-content: flex-end; }
.share span { padding: 0 0.7em; }
.chart svg { width: 100%; height: auto; display: block; background: #fff; border-radius: 6px;
             box-shadow: 0 0 0 1px #d9e2dc; }
.pair { display: grid; grid-template-columns: 1fr 1fr; gap: 1em; }
@media (max-width: 800px) { .pair { grid-template-columns: 1fr; } }
figure { margin: 0; }
figcaption { font-size: 0.9em; color: var(--muted); margin-top: 0.25em; }
svg.pitch { width: 100%; height: auto; display: block; border-radius: 6px; }
svg.pitch .grass { fill: #2f6b3a; }
svg.pitch .lines { fill: none; stroke: #e9f5ec; stroke-width: 0.25; stroke-opacity: 0.85; }
svg.pitch .lines .spot { fill: #e9f5ec; }
svg.pitch text.unum { font: bold 2.3px sans-serif; text-anchor: middle; dominant-baseline: central; fill: #1b1b1b;
                      pointer-events: none; }
svg.timeline text { font: 13px system-ui, sans-serif; fill: var(--muted); }
svg.timeline text.on-bar { font-size: 11px; fill: #fff; text-anchor: middle; }
svg.timeline .goal-mark text { font-size: 12px; font-weight: 700; fill: #fff; text-anchor: middle; }
svg.timeline text.lane { font-weight: 600; fill: var(--ink); }
svg.timeline .empty { fill: #e9ecef; }
table { border-collapse: collapse; margin: 0.3em 0 0.6em 0; background: #fff; }
th, td { padding: 0.22em 0.7em; border-bottom: 1px solid #d9e2dc; text-align: right; vertical-align: top; }
th:first-child { text-align: left; }
thead th { border-bottom: 2px solid #9fb3a6; }
table.figures { min-width: 36em; }
.pair > div { min-width: 0; overflow-x: auto; }
table.players { width: 100%; }
table.players th, table.players td { padding: 0.2em 0.45em; }
table.figures th .note { display: block; font-weight: normal; max-width: 34em; }
table.figures tr.sub th { padding-left: 1.8em; font-weight: normal; }
table.figures tbody > tr:not(.sub) th { font-weight: 600; }
.legend { list-style: none; padding: 0.5em 0.7em; margin: 0 0 0.6em 0; display: flex; flex-wrap: wrap;
          gap: 0.3em 1.3em; background: #2f6b3a; color: #e9f5ec; border-radius: 6px; font-size: 0.88em; }
.legend li { display: flex; align-items: center; gap: 0.4em; }
svg.pitch .lines .goal { stroke-width: 0.35; }
svg.heat-map .grass { fill: #f4f7f5; }
svg.heat-map .lines { stroke: #1d2b22; stroke-opacity: 0.55; }
svg.heat-map text.share { font: 3.2px sans-serif; text-anchor: middle; dominant-baseline: central; fill: #1d2b22; }
svg.heat-map .attack { fill: none; stroke: #56655c; stroke-width: 0.4; }
svg.heat-map .attack-words { font: 2px sans-serif; text-anchor: middle; fill: #56655c; }
ul.shot-legend { list-style: none; padding: 0; margin: 0.4em 0; display: flex; flex-wrap: wrap; gap: 0.2em 1em;
                 font-size: 0.86em; color: var(--muted); }
ul.shot-legend li { display: flex; align-items: center; gap: 0.35em; }
table.shots { width: 100%; font-size: 0.92em; }
table.shots th:first-child { white-space: nowrap; }
svg.directions { width: 100%; max-width: 760px; height: auto; display: block; background: #fff; border-radius: 6px;
                 box-shadow: 0 0 0 1px #d9e2dc; }
svg.directions text { font: 13px system-ui, sans-serif; fill: var(--ink); }
svg.directions text.team-name { font-weight: 700; }
svg.directions text.what { text-anchor: end; fill: var(--muted); }
.ours { font-weight: normal; font-size: 0.88em; color: var(--muted); white-space: nowrap; }
details > summary { cursor: pointer; }
details > summary h2 { display: inline; }
)CSS";

const char* const kPageScript = R"JS(
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('match-data').textContent);
  var NS = 'http://www.w3.org/2000/svg';
  // Each team's colours, by its side on this page: its own on every page.
  var BRIGHT = {}, PALE = {}, DEEP = {};
  data.teams.forEach(function (t) {
    BRIGHT[t.side] = t.colour.bright;
    PALE[t.side] = t.colour.pale;
    DEEP[t.side] = t.colour.deep;
  });
  var LINE = '#e9f5ec';
  var SHOT = {goal: '#22d3ee', caught: '#ff922b', blocked: '#adb5bd', stopped: '#e9ecef', missed: '#ced4da',
              offside: '#cc5de8', open: '#ffffff'};
  var SHOT_WORDS = {goal: 'scored', caught: 'caught or saved', blocked: 'blocked', stopped: 'ended when play stopped',
                    missed: 'missed', offside: 'offside', open: 'not resolved'};

  function el(name, attrs, parent) {
    var e = document.createElementNS(NS, name);
    for (var k in attrs) if (Object.prototype.hasOwnProperty.call(attrs, k)) e.setAttribute(k, attrs[k]);
    if (parent) parent.appendChild(e);
    return e;
  }
  function text(parent, x, y, words, attrs) {
    var t = el('text', attrs || {}, parent);
    t.setAttribute('x', x);
    t.setAttribute('y', y);
    t.textContent = words;
    return t;
  }
  function title(e, words) { el('title', {}, e).textContent = words; }
  function short(name) { return name.length > 16 ? name.slice(0, 15) + '…' : name; }
  function teamOf(side) { return data.teams[side === 'l' ? 0 : 1]; }
  function minute(cycle) { return cycle <= 1 ? 1 : Math.floor((cycle - 1) * 45 / 3000) + 1; }

  var events = data.events.map(function (row) {
    var e = {};
    data.event_fields.forEach(function (f, i) { e[f] = row[i]; });
    e.kind = e.type.indexOf('shot_') === 0 ? 'shot' : e.type === 'dribble' ? 'dribble' : 'pass';
    if (e.kind === 'shot') e.result = e.type.slice(5);
    else if (e.kind === 'dribble') e.result = 'kept';
    else if (e.type === 'pass_open') e.result = 'open';
    else if (e.success) e.result = 'completed';
    else if (e.side2) e.result = 'intercepted';
    else e.result = 'stopped';
    return e;
  });

  function pitch(holder, label, kind) {
    var p = data.pitch, hl = p.length / 2, hw = p.width / 2, m = 4;
    var svg = el('svg', {viewBox: [-hl - m, -hw - m, p.length + 2 * m, p.width + 2 * m].join(' '),
                         'class': 'pitch ' + kind, role: 'img'}, holder);
    svg.setAttribute('aria-label', label);
    el('rect', {x: -hl - m, y: -hw - m, width: p.length + 2 * m, height: p.width + 2 * m, 'class': 'grass'}, svg);
    var g = el('g', {'class': 'lines'}, svg);
    el('rect', {x: -hl, y: -hw, width: p.length, height: p.width}, g);
    el('line', {x1: 0, y1: -hw, x2: 0, y2: hw}, g);
    el('circle', {cx: 0, cy: 0, r: 9.15}, g);
    var dy = Math.sqrt(9.15 * 9.15 - 5.5 * 5.5);
    [-1, 1].forEach(function (s) {
      var x = s * hl, edge = s * (hl - 16.5);
      el('rect', {x: Math.min(x, edge), y: -20.16, width: 16.5, height: 40.32, 'class': 'penalty-area'}, g);
      el('rect', {x: Math.min(x, s * (hl - 5.5)), y: -9.16, width: 5.5, height: 18.32}, g);
      el('path', {d: 'M' + edge + ',' + (-dy) + ' A9.15,9.15 0 0 ' + (s > 0 ? 0 : 1) + ' ' + edge + ',' + dy}, g);
      el('rect', {x: s > 0 ? x : x - 2, y: -p.goal_width / 2, width: 2, height: p.goal_width, 'class': 'goal',
                  'stroke-width': 0.35}, g);
      el('circle', {cx: s * (hl - 11), cy: 0, r: 0.3, 'class': 'spot'}, g);
    });
    return svg;
  }

  // ---- the timeline: possession per slice, goals and shots of each team
  function timeline() {
    var holder = document.getElementById('timeline-chart');
    var n = data.slices, W = 1000, H = 250, x0 = 150, x1 = W - 16, plotW = x1 - x0;
    var laneL = 34, top = 64, barH = 110, laneR = top + barH + 30;
    var minutes = n * data.slice_minutes;
    var svg = el('svg', {viewBox: '0 0 ' + W + ' ' + H, 'class': 'timeline', role: 'img'}, holder);
    svg.setAttribute('aria-label', 'Possession, goals and shots over the match');
    function xOf(cycle) {
      var m = Math.min(Math.max((cycle - 1) * 45 / 3000, 0), minutes);
      return x0 + plotW * m / minutes;
    }
    var sliceW = plotW / n, a = data.teams[0], b = data.teams[1];
    for (var i = 0; i < n; ++i) {
      var pl = a.possession[i] || 0, pr = b.possession[i] || 0, sum = pl + pr;
      var g = el('g', {'class': 'slice', 'data-slice': i}, svg);
      var x = x0 + i * sliceW + 1, w = Math.max(sliceW - 2, 0.5);
      var span = (i * data.slice_minutes) + '–' + ((i + 1) * data.slice_minutes) + ' min: ';
      if (sum === 0) {
        el('rect', {x: x, y: top, width: w, height: barH, 'class': 'empty'}, g);
        title(g, span + 'neither team had the ball in play');
        continue;
      }
      var hl = barH * pl / sum;
      el('rect', {x: x, y: top, width: w, height: hl, fill: DEEP.l}, g);
      el('rect', {x: x, y: top + hl, width: w, height: barH - hl, fill: DEEP.r}, g);
      title(g, span + a.name + ' ' + Math.round(100 * pl / sum) + ' %, ' + b.name + ' ' + Math.round(100 * pr / sum) + ' %');
      if (w >= 26) {
        if (hl >= 18) text(g, x + w / 2, top + 15, Math.round(100 * pl / sum), {'class': 'on-bar'});
        if (barH - hl >= 18) text(g, x + w / 2, top + barH - 6, Math.round(100 * pr / sum), {'class': 'on-bar'});
      }
    }
    el('line', {x1: x0, y1: top + barH / 2, x2: x1, y2: top + barH / 2, stroke: '#fff', 'stroke-dasharray': '4 4',
                'stroke-opacity': 0.8}, svg);
    if (minutes > 45) el('line', {x1: x0 + plotW * 45 / minutes, y1: 18, x2: x0 + plotW * 45 / minutes, y2: laneR + 16,
                                  stroke: '#56655c', 'stroke-width': 1.5}, svg);
    var step = minutes > 30 ? 15 : data.slice_minutes;
    for (var m = 0; m <= minutes; m += step) text(svg, x0 + plotW * m / minutes, H - 6, m + "'", {'text-anchor': 'middle'});
    text(svg, 8, laneL + 5, short(a.name), {'class': 'lane'});
    text(svg, 8, laneR + 5, short(b.name), {'class': 'lane'});
    text(svg, 8, top + 20, 'possession', {});
    text(svg, 8, top + 38, 'per ' + data.slice_minutes + ' min', {});
    el('line', {x1: x0, y1: laneL, x2: x1, y2: laneL, stroke: '#d9e2dc'}, svg);
    el('line', {x1: x0, y1: laneR, x2: x1, y2: laneR, stroke: '#d9e2dc'}, svg);
    var shots = el('g', {'class': 'shots'}, svg);
    events.forEach(function (e) {
      if (e.kind !== 'shot' || e.result === 'goal') return;
      var c = el('circle', {cx: xOf(e.time), cy: e.side === 'l' ? laneL : laneR, r: 5, fill: SHOT[e.result] || '#fff',
                            stroke: DEEP[e.side], 'stroke-width': 2, 'class': 'shot-mark', 'data-team': e.side,
                            'data-result': e.result}, shots);
      title(c, 'Shot of ' + teamOf(e.side).name + ' No. ' + e.unum + ', minute ' + minute(e.time) + ' (cycle ' + e.time +
            '): ' + (SHOT_WORDS[e.result] || e.result));
    });
    data.teams.forEach(function (t) {
      t.goals.forEach(function (goal) {
        var y = t.side === 'l' ? laneL : laneR;
        var g = el('g', {'class': 'goal-mark', 'data-team': t.side}, svg);
        el('circle', {cx: xOf(goal.cycle), cy: y, r: 10, fill: DEEP[t.side], stroke: '#1d2b22', 'stroke-width': 1.5}, g);
        text(g, xOf(goal.cycle), y + 4.5, goal.unum > 0 ? goal.unum : '•', {});
        title(g, 'Goal of ' + t.name + (goal.unum > 0 ? ' by No. ' + goal.unum : '') + ', minute ' + goal.minute +
              ' (cycle ' + goal.cycle + ')');
      });
    });
  }

  // ---- the pass network of one team
  function network(t) {
    var side = t.side, net = t.network;
    var svg = pitch(document.getElementById('network-' + side), 'Pass network of ' + t.name, 'network');
    svg.setAttribute('data-team', side);
    var at = {}, most = 1, mostTouches = 1;
    net.nodes.forEach(function (n) { at[n[0]] = n; mostTouches = Math.max(mostTouches, n[3]); });
    net.links.forEach(function (l) { most = Math.max(most, l[2] + l[3]); });
    var links = el('g', {'class': 'links'}, svg);
    net.links.forEach(function (l) {
      var p = at[l[0]], q = at[l[1]], count = l[2] + l[3];
      if (!p || !q) return;
      var line = el('line', {x1: p[1], y1: p[2], x2: q[1], y2: q[2], 'class': 'link', 'data-passes': count,
                             stroke: PALE[side], 'stroke-linecap': 'round',
                             'stroke-width': (0.2 + 1.8 * count / most).toFixed(2),
                             'stroke-opacity': (0.35 + 0.6 * count / most).toFixed(2)}, links);
      title(line, 'No. ' + l[0] + ' to No. ' + l[1] + ': ' + l[2] + ', No. ' + l[1] + ' to No. ' + l[0] + ': ' + l[3]);
    });
    var nodes = el('g', {'class': 'nodes'}, svg);
    net.nodes.forEach(function (n) {
      var g = el('g', {'class': 'node', 'data-unum': n[0]}, nodes);
      el('circle', {cx: n[1], cy: n[2], r: (1.5 + 1.3 * Math.sqrt(n[3] / mostTouches)).toFixed(2), fill: BRIGHT[side],
                    stroke: '#1b1b1b', 'stroke-width': 0.3}, g);
      text(g, n[1], n[2], n[0], {'class': 'unum'});
      title(g, 'No. ' + n[0] + ': ' + n[3] + ' passes and receptions, at (' + n[1].toFixed(1) + ', ' +
            n[2].toFixed(1) + ') on average');
    });
  }

  // ---- the passes, dribbles and shots of one team
  function defs(svg, side) {
    var d = el('defs', {}, svg);
    [['head', BRIGHT[side]], ['pale', PALE[side]]].forEach(function (h) {
      var m = el('marker', {id: h[0] + '-' + side, viewBox: '0 0 10 10', refX: 8, refY: 5, markerWidth: 4.5,
                            markerHeight: 4.5, orient: 'auto'}, d);
      el('path', {d: 'M0,0 L10,5 L0,10 z', fill: h[1]}, m);
    });
  }
  function eventTitle(e) {
    var t = e.type.replace('_', ' ') + ' of No. ' + e.unum + ', cycle ' + e.time;
    if (e.side2) t += ' to ' + (e.side2 === e.side ? 'No. ' : 'the other team\'s No. ') + e.unum2;
    if (e.time2 !== null) t += ', ended cycle ' + e.time2;
    return t + ': ' + e.result;
  }
  function ballPlay(t) {
    var side = t.side;
    var svg = pitch(document.getElementById('play-' + side), 'Ball play of ' + t.name, 'ball-play');
    svg.setAttribute('data-team', side);
    defs(svg, side);
    var groups = {pass: el('g', {'class': 'passes'}, svg), dribble: el('g', {'class': 'dribbles'}, svg),
                  shot: el('g', {'class': 'shots'}, svg)};
    events.forEach(function (e) {
      if (e.side !== side) return;
      var attrs = {'class': 'mark ' + e.kind + ' ' + e.result, 'data-kind': e.kind, 'data-result': e.result,
                   'data-team': side};
      var g = el('g', attrs, groups[e.kind]);
      title(g, eventTitle(e));
      var ended = e.x2 !== null && e.y2 !== null;
      if (e.kind === 'pass') {
        var pale = e.result === 'intercepted';
        if (!ended) {
          el('circle', {cx: e.x, cy: e.y, r: 0.9, fill: 'none', stroke: BRIGHT[side], 'stroke-width': 0.3}, g);
          return;
        }
        var dash = e.result === 'intercepted' ? '1.4 0.8' : e.result === 'stopped' ? '0.05 0.7' : null;
        var line = el('line', {x1: e.x, y1: e.y, x2: e.x2, y2: e.y2, stroke: pale ? PALE[side] : BRIGHT[side],
                               'stroke-width': 0.3, 'stroke-opacity': 0.85, 'stroke-linecap': 'round',
                               'marker-end': 'url(#' + (pale ? 'pale' : 'head') + '-' + side + ')'}, g);
        if (dash) line.setAttribute('stroke-dasharray', dash);
      } else if (e.kind === 'dribble') {
        el('line', {x1: e.x, y1: e.y, x2: ended ? e.x2 : e.x, y2: ended ? e.y2 : e.y, stroke: LINE,
                    'stroke-width': 0.25, 'stroke-opacity': 0.9}, g);
        el('circle', {cx: e.x, cy: e.y, r: 0.45, fill: BRIGHT[side]}, g);
      } else {
        var colour = SHOT[e.result] || '#ffffff';
        if (ended) {
          el('line', {x1: e.x, y1: e.y, x2: e.x2, y2: e.y2, stroke: colour, 'stroke-width': 0.5,
                      'stroke-linecap': 'round'}, g);
          el('circle', {cx: e.x2, cy: e.y2, r: 0.7, fill: colour}, g);
        }
        el('circle', {cx: e.x, cy: e.y, r: 1.1, fill: BRIGHT[side], stroke: colour, 'stroke-width': 0.45}, g);
      }
    });
  }

  function legend() {
    var list = document.getElementById('legend');
    function item(words, draw) {
      var li = document.createElement('li');
      var svg = el('svg', {viewBox: '0 0 8 2', width: 48, height: 12}, li);
      draw(svg);
      li.appendChild(document.createTextNode(words));
      list.appendChild(li);
    }
    item('pass completed', function (s) { el('line', {x1: 0.5, y1: 1, x2: 7.5, y2: 1, stroke: LINE, 'stroke-width': 0.35}, s); });
    item('pass intercepted', function (s) {
      el('line', {x1: 0.5, y1: 1, x2: 7.5, y2: 1, stroke: LINE, 'stroke-width': 0.35, 'stroke-dasharray': '1.4 0.8'}, s);
    });
    item('pass ended when play stopped', function (s) {
      el('line', {x1: 0.5, y1: 1, x2: 7.5, y2: 1, stroke: LINE, 'stroke-width': 0.35, 'stroke-dasharray': '0.05 0.7',
                  'stroke-linecap': 'round'}, s);
    });
    item('pass not ended', function (s) { el('circle', {cx: 4, cy: 1, r: 0.8, fill: 'none', stroke: LINE, 'stroke-width': 0.3}, s); });
    item('dribble', function (s) {
      el('line', {x1: 1, y1: 1, x2: 7, y2: 1, stroke: LINE, 'stroke-width': 0.25}, s);
      el('circle', {cx: 1, cy: 1, r: 0.45, fill: LINE}, s);
    });
    var results = data.mode === 'exact' ? ['goal', 'caught', 'blocked', 'stopped', 'missed', 'offside', 'open']
                                         : ['goal', 'caught', 'missed', 'offside', 'open'];
    results.forEach(function (r) {
      item('shot ' + SHOT_WORDS[r], function (s) {
        el('line', {x1: 1, y1: 1, x2: 7, y2: 1, stroke: SHOT[r], 'stroke-width': 0.5}, s);
        el('circle', {cx: 1, cy: 1, r: 0.9, fill: SHOT[r]}, s);
      });
    });
  }

  timeline();
  data.teams.forEach(network);
  data.teams.forEach(ballPlay);
  legend();
  document.body.setAttribute('data-drawn', 'yes');
})();
)JS";

}  // namespace page
