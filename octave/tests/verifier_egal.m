function verifier_egal (obtenu, attendu, description)
  % Checks that two values are equal, with the same class and size.
  ok = isequal (obtenu, attendu) && strcmp (class (obtenu), class (attendu));
  if (! ok)
    description = sprintf ('%s: got %s, expected %s', description, ...
                           resume_valeur (obtenu), resume_valeur (attendu));
  end
  verifier (ok, description);
end

function s = resume_valeur (v)
  if (numel (v) <= 12)
    s = sprintf ('%s %s [%s]', class (v), mat2str (size (v)), num2str (double (v(:)')));
  else
    s = sprintf ('%s %s', class (v), mat2str (size (v)));
  end
end
