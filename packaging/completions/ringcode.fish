# fish completion for ringcode

set -l commands read find decode value encode nearest series combine divide photo
set -l colours black brown red orange yellow green blue violet gray grey white gold silver

complete -c ringcode -f
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -l help -d 'Show the usage'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a read -d 'The value of four or five rings'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a find -d 'The rings for a whole number'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a decode -d 'Value, tolerance and series of bands'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a value -d 'Every reading of a marking'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a encode -d 'The bands that carry a value'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a nearest -d 'The nearest preferred value'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a series -d 'One decade of a series'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a combine -d 'The networks nearest to a value'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a divide -d 'The dividers nearest to a ratio'
complete -c ringcode -n "not __fish_seen_subcommand_from $commands" -a photo -d 'The rings of every resistor in photos'

complete -c ringcode -n "__fish_seen_subcommand_from $commands" -l help -d 'Show the help'
complete -c ringcode -n "__fish_seen_subcommand_from read find value encode nearest combine" -l capacitor -d 'A capacitor'
complete -c ringcode -n "__fish_seen_subcommand_from decode value encode nearest series combine divide photo" -l format -x -a 'text tsv json' -d 'Output format'
complete -c ringcode -n "__fish_seen_subcommand_from read" -a "$colours"
complete -c ringcode -n "__fish_seen_subcommand_from decode" -a "$colours pink purple -"
complete -c ringcode -n "__fish_seen_subcommand_from find" -l rings -x -a '4 5' -d 'Rings'
complete -c ringcode -n "__fish_seen_subcommand_from find" -l multiplier -x -a 'ohm kohm mohm' -d 'Multiplier'
complete -c ringcode -n "__fish_seen_subcommand_from find" -l no-round -d 'Raise the last digit for any digit dropped'
complete -c ringcode -n "__fish_seen_subcommand_from encode" -l bands -x -a '3 4 5 6' -d 'Bands'
complete -c ringcode -n "__fish_seen_subcommand_from encode" -l tolerance -x -a '0.01 0.02 0.05 0.1 0.25 0.5 1 2 5 10' -d 'Tolerance in percent'
complete -c ringcode -n "__fish_seen_subcommand_from encode" -l tcr -x -a '1 5 10 15 20 25 50 100 250' -d 'Temperature coefficient in ppm/K'
complete -c ringcode -n "__fish_seen_subcommand_from nearest combine divide" -l series -x -a 'E3 E6 E12 E24 E48 E96 E192' -d 'Series'
complete -c ringcode -n "__fish_seen_subcommand_from combine divide" -l stock -r -F -d 'A file of the values on hand'
complete -c ringcode -n "__fish_seen_subcommand_from combine divide" -l min -x -d 'The smallest value'
complete -c ringcode -n "__fish_seen_subcommand_from combine divide" -l max -x -d 'The largest value'
complete -c ringcode -n "__fish_seen_subcommand_from combine divide" -l exclude -x -d 'A value not to use'
complete -c ringcode -n "__fish_seen_subcommand_from combine" -l parts -x -a '1 2 3 4' -d 'The most parts'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l parts -x -a '2 3 4' -d 'The most parts of both legs'
complete -c ringcode -n "__fish_seen_subcommand_from combine divide" -l top -x -d 'How many to print'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l total -x -d 'The preferred R1 + R2'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l total-min -x -d 'The least R1 + R2'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l total-max -x -d 'The most R1 + R2'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l load -x -d 'A load across R2'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l tolerance -x -a '0.1 0.5 1 2 5 10' -d 'Each part off by up to this percentage'
complete -c ringcode -n "__fish_seen_subcommand_from divide" -l vin -x -d 'The input voltage'
complete -c ringcode -n "__fish_seen_subcommand_from series" -a 'E3 E6 E12 E24 E48 E96 E192 -'
complete -c ringcode -n "__fish_seen_subcommand_from photo" -l rings -x -a 'auto 4 5' -d 'Rings'
complete -c ringcode -n "__fish_seen_subcommand_from photo" -l annotate -x -a '(__fish_complete_directories)' -d 'Draw every part found into this folder'
complete -c ringcode -n "__fish_seen_subcommand_from photo" -F
